#pragma once
class CCameraManager;

// The sample race data made in code with the engine's own writers: a square ring track of
// four sectors (model with its sections, sky layers, a trackside marker and the sun; the
// sector file) and the start and end fly-by paths. The data builder program writes them
// into the build's data folder; tests write them into a folder of their own.
#pragma once

#include <string>
#include <vector>

#include "engine/core/NiNode.h"
#include "engine/core/NiRef.h"
#include "engine/core/NiRgba.h"
#include "engine/core/NiVec2.h"

struct SampleTrackColours {
    NiRgba m_kTrack{0.8f, 0.25f, 0.2f, 1.0f};
    NiRgba m_kSky{0.25f, 0.5f, 0.9f, 1.0f};
    NiRgba m_kClouds{0.9f, 0.9f, 0.95f, 1.0f};
};

// The track model: "New Track Node" with "Section 0".."Section 3" (one quad each), the
// grid "start01".."start08", "follow cam01" and "dummy outside path"; "sky" and "sky02",
// and "sun".
NiRef<NiNode> BuildSampleTrackModel(const SampleTrackColours& kColours = {});
// A node holding a path controller through the points over the duration.
NiRef<NiNode> BuildFlyByPath(const std::vector<NiVec3>& kPoints, float fDuration);
// A path controller on the target through the points, one linear key per point, its
// percentage running linearly from 0 at time 0 to 1 at the duration. A closed path ends
// with its first point again.
class NiPathController;
NiPathController* AttachPathController(NiAVObject* pkTarget, std::vector<NiVec3> kPoints, float fDuration,
                                       bool bClosed);
// An unlit shape (its vertex colours are its light) from vertices, texture coordinates,
// colours and triangles (three indices each), with the image as its texture, filtered
// bilinearly, when one is given. Null when there are more than 65535 vertices or triangles.
class NiImage;
class NiTriShape;
NiTriShape* MakeUnlitShape(const char* pcName, const std::vector<NiVec3>& kPoints, const std::vector<NiVec2>& kUv,
                           const std::vector<NiRgba>& kColours, const std::vector<uint16_t>& kTriangles,
                           NiImage* pkImage);

// Writes "<folder>/<stem>_S.NIF", "<folder>/<stem>.SECTO" and "<folder>/<stem>.CFG". A file whose bytes would
// not change is left alone. False with the reason when a file cannot be written.
bool WriteSampleTrack(const std::string& kFolder, const std::string& kStem, std::string& kError);
// Writes "StartTravellingPath01.nif" and "ExitTravellingPath01.nif" into the folder.
bool WriteSampleFlyBys(const std::string& kFolder, std::string& kError);
// Writes the bytes unless the file already holds exactly them (write, then rename).
bool WriteFileIfChanged(const std::string& kFile, const std::vector<uint8_t>& kBytes);
// Writes a scene file with the object as its single top-level object, unless the file
// already holds exactly those bytes. False with the reason when it cannot be written.
bool WriteSceneIfChanged(NiObject* pkTop, const std::string& kFile, std::string& kError);
// Moves a scratch file's bytes into the file unless it already holds them; the scratch
// file is removed either way. False with the reason when the file cannot be written.
bool ReplaceFromScratch(const std::string& kScratch, const std::string& kFile, std::string& kError);
// Writes a script object's file through a scratch file, keeping the old file when the text
// is the same. False with the reason when it cannot be written.
class Anything;
bool WriteScriptIfChanged(Anything& kObject, const std::string& kFile, std::string& kError);

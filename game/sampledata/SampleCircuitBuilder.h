// The circuit generator of the sample data: a closed circuit made from a handful of
// parameters (a centre line through control points, width, banking, elevation, kerbs at
// the corners, colours) and every file the game reads of a track:
//   <tracks>/<stem>_S.NIF     the model: "New Track Node" with "Section %d" per sector,
//                             ground meshes "sol %02d", kerbs "vibreur %02d", the grid
//                             "start01".."start08", the racing line "position depart 01"
//                             (a path animation with one node per second), the grid
//                             markers "position depart 02".."08", the finish marker
//                             "arrivee dummy 01", the mini-map corners "position01" and
//                             "position02", trackside cameras "follow cam%02d", the intro
//                             markers, "dummy outside path", the sky layers "sky" and
//                             "sky02", the one billboard "billboard sun", trees
//                             "tree %02d" (crossed cut-out quads), a lake
//                             "transparent lac", a waterfall "waterfall", covered
//                             stretches and the racing-line decals "trajet parfait %02d"
//   <tracks>/<stem>.SECTO/.TUNE/.CFG/.COLL and <stem>_light.nif
//   <interface>/<stem>_track.nif   the mini-map picture
// Textures are drawn by code and stored inside the model.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/core/NiNode.h"
#include "engine/core/NiRef.h"
#include "game/sampledata/SampleCircuitLayout.h"

// What the generator laid out, for tests and tools.
struct CircuitSummary {
    float m_fLength = 0.0f;
    int m_iSectors = 0;
    int m_iRacingNodes = 0;
    int m_iKerbs = 0;
    int m_iTriangles = 0;
};

// The racing line's points as the model's path holds them, one a second (the racing line's
// nodes of a race on the layout).
std::vector<NiVec3> CircuitRacingNodes(const CircuitParams& kParams);

// The track model alone (the top node holding "Scene Root" content).
NiRef<NiNode> BuildCircuitModel(const CircuitParams& kParams, CircuitSummary* pkSummary = nullptr);

// Writes every file of the circuit into the tracks folder and the mini-map picture into
// the interface folder (both must exist). False with the reason on the first failure.
bool WriteCircuit(const CircuitParams& kParams, const std::string& kTracksFolder,
                  const std::string& kInterfaceFolder, std::string& kError,
                  CircuitSummary* pkSummary = nullptr);

// Writes the circuit's border file "<stem>.COLL" alone into the tracks folder (which must
// exist). False with the reason on failure.
bool WriteCircuitBorders(const CircuitParams& kParams, const std::string& kTracksFolder, std::string& kError);

// The files shared by all tracks in the tracks folder: the fog sky "m_skybrumeux_v01.nif",
// the lens-flare image "soleil-lens.tga" and the waterfall frames
// "AnimatedTextures/waterfall01.nif".."15" (the folder is made).
bool WriteSharedTrackFiles(const std::string& kTracksFolder, std::string& kError);

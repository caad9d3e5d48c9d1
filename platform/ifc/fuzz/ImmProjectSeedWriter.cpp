// Writes the starting corpus of ifc_project_fuzz: the game's effect project and variants.
#include <fstream>
#include <sstream>
#include <string>

int main(int iArgs, char** ppcArgs) {
    if (iArgs < 2)
        return 1;
    std::string kFolder = ppcArgs[1];
    std::ifstream kIn(std::string(KART_SOURCE_DIR) + "/data/kart/karteffects.ifr");
    std::stringstream kText;
    kText << kIn.rdbuf();
    const std::string kSeeds[] = {
        kText.str(),
        "karteffects 1\neffect A sine\nperiod 10\nmagnitude 500\nend\neffect C compound\ncontains A\nend\n",
        "karteffects 1\neffect S spring\nduration infinite\npositive -10000\nnegative 10000\ncenter 5\nend\n",
        "karteffects 1\r\neffect K constant # a comment\r\nmagnitude -10000\r\nfade_time 60000\r\nend\r\n",
    };
    int iIndex = 0;
    for (const std::string& kSeed : kSeeds) {
        std::ofstream kOut(kFolder + "/seed" + std::to_string(iIndex++) + ".ifr", std::ios::binary);
        kOut << kSeed;
    }
    return 0;
}

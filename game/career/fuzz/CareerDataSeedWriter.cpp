// Writes the starting corpus of a career data fuzz target: the committed file it reads.
//   <target>_seeds <corpus folder>
#include <filesystem>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2)
        return 64;
    std::error_code kIgnored;
    std::filesystem::copy_file(CAREER_SEED_FILE, std::string(argv[1]) + "/seed.txt",
                               std::filesystem::copy_options::overwrite_existing, kIgnored);
    return 0;
}

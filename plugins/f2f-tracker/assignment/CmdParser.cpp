/*
 * Turns the console tool's command line into settings held in the object and echoes those that
 * were changed. ParseCmd walks the options with getopt and sends numeric arguments through one
 * decimal conversion; options that are not given leave their fields as they were. Help and bad
 * options end in GiveUsage, which exits, so a caller that gets control back has options that
 * getopt accepted.
 */
#include "assignment/CmdParser.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include <unistd.h>

namespace {

// Text without leading digits gives 0 rather than an error, and anything after the digits is
// ignored: "12abc" gives 12.
std::int32_t number(const char* text)
{
    return static_cast<std::int32_t>(std::strtol(text, nullptr, 10));
}

} // namespace

void CmdParser::ParseCmd(int argc, char** argv)
{
    // Start from the first argument also when an earlier command line was
    // read in this process.
    optind = 0;
    int option = 0;
    while ((option = ::getopt(argc, argv, "i:r:m:p:t:v:h")) != -1) {
        switch (option) {
        case 'i':
            inputFileName = optarg;
            break;
        case 'r':
            seed = static_cast<std::uint32_t>(number(optarg));
            break;
        case 'm':
            // A negative argument wraps around: -1 is stored as 18446744073709551615.
            size = static_cast<std::uint64_t>(static_cast<std::int64_t>(number(optarg)));
            break;
        case 'p':
            plot = number(optarg) != 0;
            break;
        case 't':
            period = static_cast<std::uint32_t>(number(optarg));
            break;
        case 'v':
            verbose = static_cast<std::uint32_t>(number(optarg));
            break;
        case 'h':
            // GiveUsage does not return, so control never runs on into the next case.
            GiveUsage(argv[0]);
        case '?':
            if (optopt == 'i' || optopt == 'm')
                std::fprintf(stderr, "Option -%c requires an argument.\n", optopt);
            else if (std::isprint(optopt))
                std::fprintf(stderr, "Unknown option `-%c'.\n", optopt);
            else
                std::fprintf(stderr, "Unknown option character `\\x%x'.\n", optopt);
            GiveUsage(argv[0]);
        default:
            std::cout << "Error: Could not understand the command line." << std::endl;
            std::exit(0);
        }
    }
}

void CmdParser::GiveUsage(const char* name)
{
    std::fprintf(stderr, "\nUsage:    %s \n", name);
    std::fprintf(stderr, "          -i   input an assignment file\n");
    std::fprintf(stderr, "          -r   random generator with seed: unsigned int\n");
    std::fprintf(stderr, "          -m   matrix size: size_t\n");
    std::fprintf(stderr, "          -p   plot level: 0, 1, 2\n");
    std::fprintf(stderr, "          -t   time period for slide show: size_t\n");
    std::fprintf(stderr, "          -v   verbose level: 0, 1, 2\n");
    std::fprintf(stderr, "More details can be found in README file\n\n");
    std::fflush(stdout);
    std::exit(-1);
}

// The literals compared here must stay equal to the initialisers in the class. An option given
// with its default value, such as -m 3, prints nothing.
void CmdParser::DisplayInput() const
{
    if (!inputFileName.empty())
        std::cout << "  Accept new input file: " << inputFileName << std::endl;
    if (seed != 0)
        std::cout << "  Accept new seed: " << seed << std::endl;
    if (size != 3)
        std::cout << "  Accept new assignment size: " << size << std::endl;
    if (period != 0)
        std::cout << "  Accept new period: " << period << std::endl;
    if (verbose != 0)
        std::cout << "  Accept new verbose level: " << verbose << std::endl;
}

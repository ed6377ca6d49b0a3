/*
 * Makes weight matrices for an assignment problem, at random or from a text stream, and prints
 * them. Both ways of making one also store its size in numRows and numCols, which describe the
 * last matrix made and not the one being displayed.
 */
#include "assignment/Assignment.h"

#include "assignment/Hungarian.h"

#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>

Assignment::Matrix Assignment::RandomGenerate(std::uint64_t rows, std::uint64_t cols, int maxValue,
                                              std::uint32_t seedValue)
{
    // Reseeds the generator of the whole program, so other users of rand() are affected too.
    std::srand(seedValue != 0 ? seedValue : seed);
    numRows = rows;
    numCols = cols;
    Matrix matrix(rows, std::vector<Edge>(cols));
    for (auto& row : matrix)
        for (Edge& cell : row) {
            // With maxValue 10 the remainder is 0 to 9 and the value -1 to 8; -1 becomes 0, so 0
            // comes from two remainders.
            const int value = std::rand() % maxValue - 1;
            cell.weight = value < 0 ? 0 : value;
        }
    return matrix;
}

Assignment::Matrix Assignment::ImportAssignment(std::ifstream& in)
{
    if (!in.is_open()) {
        std::cerr << std::endl << "Error: Unable to open file! Stopped." << std::endl << std::endl;
        std::exit(-1);
    }
    Matrix matrix;
    std::string text;
    while (std::getline(in, text)) {
        std::istringstream words(text);
        std::vector<Edge> row;
        std::string word;
        // "3 4 # 5" gives the row 3, 4. Only a word's first character is tested, so "4#" still
        // counts as 4.
        while (words >> word && word[0] != '#') {
            Edge cell;
            cell.weight = std::strtod(word.c_str(), nullptr);
            row.push_back(cell);
        }
        // Blank and comment-only lines add no row and so do not meet the width check.
        if (row.empty())
            continue;
        if (!matrix.empty() && row.size() != matrix.front().size()) {
            std::cerr << std::endl << "Please input a correct matrix format!" << std::endl << std::endl;
            std::exit(-1);
        }
        matrix.push_back(row);
    }
    in.close();
    numRows = matrix.size();
    numCols = matrix.empty() ? 0 : matrix.front().size();
    return matrix;
}

void Assignment::DisplayMatrix(const Matrix& matrix) const
{
    if (matrix.empty()) {
        std::cout << std::endl;
        return;
    }
    if (matrix.front().size() <= 30) {
        std::cout << std::endl << "The assignment problem (matrix) you queried is:" << std::endl << std::endl;
        Hungarian::DisplayMatrix(matrix);
    } else {
        std::cout << std::endl << "Queried assignment matrix is big, not displaying.";
    }
    std::cout << std::endl;
}

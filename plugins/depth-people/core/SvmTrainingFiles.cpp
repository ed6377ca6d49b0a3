/*
 * Writes labelled float rows to a text file and reads them back as OpenCV matrices. Each
 * appendData call adds one record; loadData repeats loadRow until a record fails to read,
 * collecting values and labels in step, then converts both lists, so row i of the samples belongs
 * to row i of the labels.
 */
#include "SvmTrainingFiles.h"

#include <string>

namespace SvmTraining {

void appendData(float label, const cv::Mat& row, const char* path)
{
    std::ofstream out(path, std::ios::app);
    if (!out)
        return;
    const int n = row.cols;
    const float* values = row.ptr<float>(0);
    // The label ends a record without a newline, so this leading one keeps "width:" from running
    // into the previous label.
    out << "\nwidth: " << n << "\n";
    for (int i = 0; i < n; ++i)
        out << values[i] << " ";
    out << label;
}

bool loadRow(std::ifstream& in, std::vector<float>& row, float& label)
{
    std::string word;
    in >> word;
    if (in.eof() || word != "width:")
        return false;
    int n = 0;
    if (!(in >> n) || n < 0)
        return false;
    std::vector<float> values(std::size_t(n), 0.0f);
    for (float& v : values)
        in >> v;
    float l = 0;
    in >> l;
    // The last label written by appendData touches the end of the file, which sets eof on a good
    // read; only fail tells a broken row.
    if (in.fail())
        return false;
    row = std::move(values);
    label = l;
    return true;
}

void loadData(const char* path, cv::Mat& samples, cv::Mat& labels)
{
    std::ifstream in(path);
    std::list<std::vector<float>> rows;
    std::list<float> rowLabels;
    std::vector<float> row;
    float label = 0;
    while (in && loadRow(in, row, label)) {
        rows.push_back(row);
        rowLabels.push_back(label);
    }
    if (rows.empty()) {
        samples.release();
        labels.release();
        return;
    }
    convertMatrix(rows, samples);
    convertLabels(rowLabels, labels);
}

void convertMatrix(const std::list<std::vector<float>>& rows, cv::Mat& m)
{
    const int r = int(rows.size());
    const int n = rows.empty() ? 0 : int(rows.front().size());
    if (m.dims != 2 || m.rows != r || m.cols != n || m.type() != CV_32FC1)
        m.create(r, n, CV_32FC1);
    int i = 0;
    for (const std::vector<float>& v : rows)
        convertRow(n, i++, v, m);
}

void convertRow(int n, int r, const std::vector<float>& v, cv::Mat& m)
{
    for (int i = 0; i < n; ++i)
        m.at<float>(r, i) = v.at(std::size_t(i));
}

void convertLabels(const std::list<float>& labels, cv::Mat& m)
{
    const int r = int(labels.size());
    if (m.dims != 2 || m.rows != r || m.cols != 1 || m.type() != CV_32FC1)
        m.create(r, 1, CV_32FC1);
    int i = 0;
    for (float l : labels)
        m.at<float>(i++, 0) = l;
}

} // namespace SvmTraining

#pragma once

// The frame-to-frame tracker's comparison of one feature between the father
// and the son of a tracking link. The tracking graph only holds these records
// for the tracker; the tracker fills and reads them.
struct type_feature_compare
{
    float score = 0.0f;       // similarity, 0 (unlike) to 1 (alike)
    float reliability = 0.0f; // confidence in the score; 0 when not compared
    float value = 0.0f;       // raw measure behind the score, where one exists
};

#ifndef CCOMPONENT_H
#define CCOMPONENT_H

#include <string>
#include <vector>

// One sub-scenario of a composite scenario model, written in the model's
// Components section as (code : kind model(argument, ...) [a, b]).
class CComponent
{
public:
    CComponent();
    virtual ~CComponent();

    // Writes the component's line to the standard output stream.
    void print();

    std::string m_kind;
    std::string m_code;
    std::string m_modelName;
    // The composite model's roles passed to the sub-model's roles, by position.
    std::vector<std::string> m_arguments;
    double m_firstBracketValue;
    double m_secondBracketValue;
};

#endif

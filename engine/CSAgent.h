#ifndef CSAGENT_H
#define CSAGENT_H

#include "CSBasicType.h"
#include "CSInt.h"
#include "CSString.h"

#include <map>
#include <string>
#include <vector>

// One object of the watched scene as the engine knows it: a constant object
// of the scene context, a mobile object seen in the frames, or a component
// agent standing for a recognised sub-scenario. Carries named attribute values
// with a bounded history each (see CSBasicType), the frames in which it was
// seen and the recognised instances that use it.
//
// The static tables hold what the object description declares.
class CSAgent
{
public:
    CSAgent();
    CSAgent(int id, bool constant);
    CSAgent(std::string className, int id);
    virtual ~CSAgent();

    // Records that the agent was seen in frame.
    void setFrameID(int frame);

    // The attribute's current value; an attribute the agent lacks gets an
    // entry holding an empty pointer, which is returned.
    CSSharedPtr<CSBasicType> get(std::string attribute);

    // The entry for frame in the history of the attribute's current value
    // (an empty pointer, entered there, when there is none).
    CSSharedPtr<CSBasicType> get(std::string attribute, int frame);

    // Makes value the attribute's current value; the value it replaces goes
    // into the history, which keeps at most m_historySize entries.
    void set(std::string attribute, CSSharedPtr<CSBasicType> value, int frame);

    // set("Type", type, frame), then m_className = the text of type.
    void setType(CSSharedPtr<CSString> type, int frame);

    std::vector<CSSharedPtr<CSBasicType>> getAll(std::string attribute);

    // Fills the static tables from the object-description file. Returns false
    // when the file ends inside a class block.
    static bool readAllObjects(std::string fileName);

    // Writes the static tables to the standard output stream.
    static void printAllObjects();

    CSSharedPtr<CSInt> m_idValue;
    std::string Type;
    std::string m_className;
    int m_id;
    int m_index;
    int m_lastFrame;
    bool m_constant;
    bool m_chosen;
    std::map<int, int> m_instances;
    std::map<int, int> m_frames;
    std::map<std::string, CSSharedPtr<CSBasicType>> m_attributes;
    double m_confidence;

    static int m_historySize;
    static std::map<std::string, bool> m_constantObjects;
    static std::map<std::string, std::map<std::string, std::string>> m_allAttributes;
    static std::map<std::string, std::vector<std::string>> m_allObjectTypes;
};

#endif

#pragma once

#include "ContextElement.h"
#include "vyrAbstractProcessEventRecognition.h"
#include "vyrDataActor.h"
#include "vyrDataEvent.h"
#include "vyrFrameLogFile.h"

#include <list>
#include <memory>
#include <string>

class CSEngine;
class CSScenarioInstance;

class DescriptionBasedProcessEventRecognitionPrivate : public vyrAbstractProcessEventRecognitionPrivate
{
public:
    DescriptionBasedProcessEventRecognitionPrivate() = default;
    // Takes the family's part (stamp, parameters, actors, events) only.
    explicit DescriptionBasedProcessEventRecognitionPrivate(const vyrAbstractProcessEventRecognitionPrivate& base)
        : vyrAbstractProcessEventRecognitionPrivate(base)
    {
    }
    ~DescriptionBasedProcessEventRecognitionPrivate() override = default;

    // Path of the parameter file, read by init().
    std::string parameterFile;
    // Folder in front of the description and scene-context file names.
    std::string commonFilePath;
};

// Event recognition by the scenario engine: the scene context and each
// frame's actors become engine agents, the engine recognises the scenario
// models of its description files, and the recognised events come out as
// the event log, the storage text, the notification lines and event objects.
//
// Use: setParameterFile, setCommonFilePath, init() once; per frame
// setActors, setSynchronizer, performEventRecognition, then the outputs of
// that frame. Deleting the process ends the event log.
class DescriptionBasedProcessEventRecognition : public vyrAbstractProcessEventRecognition
{
    Q_OBJECT
public:
    DescriptionBasedProcessEventRecognition();
    // Takes the stamp, the parameters and the actor and event lists only: the
    // copy has no engine and its own parameters are not copied.
    DescriptionBasedProcessEventRecognition(const DescriptionBasedProcessEventRecognition& other);
    ~DescriptionBasedProcessEventRecognition() override;

    // Copies the toolkit's process part only.
    DescriptionBasedProcessEventRecognition& operator=(const DescriptionBasedProcessEventRecognition& other);
    void copy(const mroAbstractObject& other) override;

    QString identifier() const override;

    // Registers the process type with the toolkit's process factory.
    static bool registered();

    // --- Family operations ---------------------------------------------------
    // One event per reported instance: ends now and has an alarm level of at
    // least the configured one.
    std::list<QSharedPointer<vyrDataEvent> > getCurrentFrameEvents() override;
    // One event per instance the engine holds whose alarm level is at least
    // the configured one, whatever its end.
    std::list<QSharedPointer<vyrDataEvent> > getAllFramesEvents() override;
    bool performEventRecognition() override;
    void setParameterFile(const std::string& path) override;
    bool getParamSaveXML1File() override;
    std::string getParamXML1FileName() override;
    void init() override;
    void setCommonFilePath(const std::string& directory) override;
    // The frame's block of the event log, whatever "saveXML3File" says.
    std::string generateEventListStorageStream() override;
    // One line per instance that ends now and whose model is named in
    // "EventsToNotify": id,name,y-m-d,h:m:s.ms,y-m-d,h:m:s.ms
    std::string generateEventListStreamToNotify() override;

    // --- Set-up and per-frame steps --------------------------------------------
    void readEngineParametersFromFile(std::string path);
    void readContextualInformationFile(std::string fileName);
    // Posture code from a person's 3-D size: 401 lying (wider or deeper than
    // 1.2 times its height), 201 sitting, 301 between, 104 standing.
    int performPostureRecognition(double height, double width, double depth);
    // Moves the start of instances whose model asks for it ("MergeStartEnd").
    void processEventModelMiscellaneouClause();
    // Appends the frame's block to the event log when it is enabled, whole
    // or not at all (vyrFrameLogFile); outputError() names the log and the
    // reason of a frame it did not take. The specific parameters of
    // vyrFrameLogFile::rollOverOf, as they stand when the log starts, make
    // it roll over.
    void storeEventList();
    // Writes the end of the event log this process started; outputError()
    // says why when it could not. The destructor calls it.
    void closeEventLog() override;

    std::string getCommonFilePath() const;
    const std::list<ContextElement>& getListContextualElements() const;
    void setListContextualElements(const std::list<ContextElement>& elements);
    // The scenario engine (empty for a copied process).
    std::shared_ptr<CSEngine> getEngine() const;
    int getXML3Level() const;

    // --- Parameters ------------------------------------------------------------
    bool getParamDebug() const;
    void setParamDebug(bool value);
    std::string getParamScenarioRecognitionObjectDescription() const;
    void setParamScenarioRecognitionObjectDescription(std::string value);
    std::string getParamScenarioRecognitionOperatorDescription() const;
    void setParamScenarioRecognitionOperatorDescription(std::string value);
    std::string getParamScenarioRecognitionModelFileName() const;
    void setParamScenarioRecognitionModelFileName(std::string value);
    std::string getParamOperatorPluginPath() const;
    void setParamOperatorPluginPath(std::string value);
    int getParamScenarioRecognitionMaximumScenarioLife() const;
    void setParamScenarioRecognitionMaximumScenarioLife(int value);
    int getParamConstProlongation() const;
    void setParamConstProlongation(int value);
    int getParamConstTimeSearch() const;
    void setParamConstTimeSearch(int value);
    int getParamHistorySize() const;
    void setParamHistorySize(int value);
    bool getParamSaveXML3File() const;
    void setParamSaveXML3File(bool value);
    void setParamSaveXML1File(bool value);
    std::string getParamXML3AlarmLevel() const;
    void setParamXML3AlarmLevel(std::string value);
    std::string getParamXML3FileName() const;
    void setParamXML3FileName(std::string value);
    void setParamXML1FileName(std::string value);
    double getParamPersonSittingMax3dHeight() const;
    void setParamPersonSittingMax3dHeight(double value);
    void setVyrContextFilename(std::string value);
    void setParamEvensToNotify(std::string value);
    double getParamBayesianRatio() const;
    void setParamBayesianRatio(double value);
    double getParamConfidencePrimitiveState() const;
    void setParamConfidencePrimitiveState(double value);
    double getParamConfidencePrimitiveEvent() const;
    void setParamConfidencePrimitiveEvent(double value);
    double getParamConfidenceCompositeState() const;
    void setParamConfidenceCompositeState(double value);
    double getParamConfidenceCompositeEvent() const;
    void setParamConfidenceCompositeEvent(double value);

private:
    DescriptionBasedProcessEventRecognitionPrivate* d_func()
    {
        return static_cast<DescriptionBasedProcessEventRecognitionPrivate*>(d_ptr);
    }
    const DescriptionBasedProcessEventRecognitionPrivate* d_func() const
    {
        return static_cast<const DescriptionBasedProcessEventRecognitionPrivate*>(d_ptr);
    }

    // The description or scene-context file name in the common folder.
    std::string commonFile(const std::string& name) const;
    void makeContextAgents();
    // Refuses a configuration that cannot recognise anything (see
    // configurationError()), naming the first cause: a parameter file that
    // could not be read or holds a value that is not finite, a description
    // file (object or operator description, model list or a file it names)
    // that cannot be opened, a scene context refused for one of its values,
    // an operator folder with no operator plug-in, or no scenario model.
    void checkConfiguration(const std::string& models);
    // Makes the event log ready once the configuration has been read and the
    // engine has models to recognise; a log that cannot be written refuses
    // the configuration, naming the file and the reason. The log is emptied,
    // and its head written, only with the first frame: a run that ends
    // before (a missing or empty input) leaves the last run's log as it was.
    void prepareEventLog();
    // Lines 3 to 19 of the event log for the engine's current state.
    std::string frameBlock() const;
    // True when the instance ends at the engine's current time.
    bool endsNow(const CSScenarioInstance& instance) const;
    bool levelReported(const CSScenarioInstance& instance) const;
    QSharedPointer<vyrDataEvent> makeEvent(const CSScenarioInstance& instance) const;

    std::shared_ptr<CSEngine> engine;
    std::list<ContextElement> contextualElements;
    int xml3Level = 0;
    // The event log of a configuration that can run and write it.
    std::unique_ptr<vyrFrameLogFile> eventLog;

    bool m_debug = false;
    std::string m_objectDescription;
    std::string m_operatorDescription;
    std::string m_modelFileName;
    std::string m_operatorPluginPath;
    int m_maximumScenarioLife = 0;
    int m_constProlongation = 0;
    int m_constTimeSearch = 0;
    int m_historySize = 0;
    bool m_saveXML3File = false;
    // Why the parameter file was not read; empty when it was.
    std::string m_parameterFileProblem;
    // Why the scene context was refused; empty when it was not.
    std::string m_contextProblem;
    bool m_saveXML1File = false;
    std::string m_xml3AlarmLevel;
    std::string m_xml3FileName;
    std::string m_xml1FileName;
    double m_personSittingMaxHeight = 0.0;
    std::string m_vyrContextFilename;
    std::string m_eventsToNotify;
    double m_bayesianRatio = 0.0;
    double m_confidencePrimitiveState = 0.0;
    double m_confidencePrimitiveEvent = 0.0;
    double m_confidenceCompositeState = 0.0;
    double m_confidenceCompositeEvent = 0.0;
};

mroAbstractProcess* createDescriptionBasedProcessEventRecognition();

#pragma once

// The monitoring programs share one body of helpers; where the programs
// differ, the helpers follow the form of the program's profile
// (MonitoringProfile.h), which its settings value carries.
//
//   FormA  patientMonitorLive, patientMonitorFlowGait, gaitAnalysisTest,
//          patientMonitorFlow
//   FormB  patientMonitorFolderGait, patientMonitorFolder, patientMonitorXml
//   FormR  patientMonitorRecorder
//   FormX  patientMonitorXmlOrFolder
//
// The application parameters follow the four forms; the drawing helpers have
// a fixed-colour form (A, R) and a per-actor-colour form (B, X).
enum class MonitoringForm
{
    FormA,
    FormB,
    FormR,
    FormX
};

// True for the forms that draw each actor in a colour of its own.
bool drawsInActorColours(MonitoringForm form);

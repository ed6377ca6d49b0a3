#pragma once

// The monitoring programs share one body of helpers; where the programs
// differ, each program selects its form once at start-up, through its
// profile (MonitoringProfile.h), before it reads its parameters or draws
// anything.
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

// The form of this program; FormA until the program sets another.
extern MonitoringForm g_monitoringForm;

// True for the forms that draw each actor in a colour of its own.
bool drawsInActorColours(MonitoringForm form);

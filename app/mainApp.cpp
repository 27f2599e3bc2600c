/*
 * Program objects are made in the constructor, before OnInit; when SDL failed there, OnInit
 * returns false and no frame opens.
 */
#include "app/mainApp.h"

#include "app/programObjects.h"
#include "gui/fraMirvoImp.h"

mainApp::mainApp(const std::string& programFolder) : sdlOk(createProgramObjects(programFolder)) {}

mainApp::~mainApp() { destroyProgramObjects(); }

bool mainApp::OnInit() {
    if (!sdlOk) return false;
    mainFrame = new fraMirvoImp;
    mainFrame->Show();
    gMainFrame = mainFrame;
    return true;
}

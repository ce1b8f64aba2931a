// lintrel: the calculator pad's window. Everything happens in CLintrelApp::InitInstance.
#include "CLintrelApp.h"

int main(int argc, char** argv) {
    theApp.InitInstance(argc, argv);
    return theApp.exitStatus;
}

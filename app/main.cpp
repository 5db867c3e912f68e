#include "app/torvik_panel_app.h"

int main(int argc, char** argv) {
    torvik::CTorvikPanelApp app(argc, argv);
    return app.InitInstance();
}

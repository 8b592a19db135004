/*
 * Starts the application: the command line may end it with a message, InitInstance may hand over
 * and end it with 0, otherwise the event loop runs.
 */
#include "shell/OndalisApp.h"

#include <cstdio>

int main(int argc, char** argv)
{
    COndalisApp app(argc, argv);
    COndalisApp::CStartOptions options;
    QString message;
    int exitCode = 0;
    if (!COndalisApp::ParseCommandLine(app.arguments(), options, message, exitCode)) {
        // Exit code 0 marks requested output, not an error.
        std::fputs(message.toLocal8Bit().constData(), exitCode == 0 ? stdout : stderr);
        std::fputc('\n', exitCode == 0 ? stdout : stderr);
        return exitCode;
    }
    if (app.InitInstance(options) == COndalisApp::StartResult::kHandedOver)
        return 0;
    return app.ExitInstance(app.exec());
}

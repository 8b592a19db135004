#pragma once

#include <memory>

class QGuiApplication;

// The Qt application a drawing command needs for its fonts, on the offscreen platform unless the user
// names another: no display is needed to draw into a file. Lives as long as the command.
class COffscreenApplication {
public:
    COffscreenApplication();
    ~COffscreenApplication();
    COffscreenApplication(const COffscreenApplication&) = delete;
    COffscreenApplication& operator=(const COffscreenApplication&) = delete;

private:
    int m_nArgc = 1;
    char m_szName[12] = "ondalis-cli";
    char* m_argv[2] = {m_szName, nullptr};
    std::unique_ptr<QGuiApplication> m_pApp;
};

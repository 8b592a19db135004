/*
 * Sets up Qt for drawing without a display; the platform variable must be set before
 * QGuiApplication is constructed.
 */
#include "cli/OffscreenApplication.h"

#include <QGuiApplication>

#include <cstdlib>

COffscreenApplication::COffscreenApplication()
{
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    m_pApp = std::make_unique<QGuiApplication>(m_nArgc, m_argv);
}

COffscreenApplication::~COffscreenApplication() = default;

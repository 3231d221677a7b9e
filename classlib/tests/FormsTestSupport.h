#pragma once

#include "GuiTestMain.h"
#include "TForm.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

// Shows the form and waits until its window is active, so keys and focus behave as for a user.
inline bool ShowActive(TForm& form)
{
    form.Show();
    QApplication::setActiveWindow(form.Widget());
    return QTest::qWaitForWindowActive(form.Widget());
}

class FormsTest : public ::testing::Test {
protected:
    void SetUp() override { ShownBoxes().clear(); }
    void TearDown() override { ShownBoxes().clear(); }
};

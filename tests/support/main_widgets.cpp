#include <QApplication>
#include <gtest/gtest.h>
#include <cstdlib>

// Widget tests always run without a screen: nothing here may ever wait for a person.
int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

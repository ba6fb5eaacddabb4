#include <QCoreApplication>
#include <gtest/gtest.h>

// Tests of models need Qt's core only; a QCoreApplication makes file and text helpers behave as in the tools.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

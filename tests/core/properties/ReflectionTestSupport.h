#pragma once
// Start-up state of the reflection machinery for tests: the fixed symbol
// database, the type table, the kernel's enumerations and an empty property
// manager, rebuilt before each test and torn down after it. Log lines are
// captured.
#include "core/Singleton.h"
#include "core/Symbols.h"
#include "core/properties/PropertyManager.h"
#include "platform/Logger.h"
#include "utils/Enum.h"

#include <gtest/gtest.h>

#include <string>

class ReflectionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tearDownReflection();
        Symbols::createSymbolDatabase();
        VRN::PropertyManager::initTypes();
        VRN::Enum::preMain();
        m_previousSink = logger.setSink([this](const char* text, size_t length) { m_log.append(text, length); });
    }

    void TearDown() override
    {
        logger.setSink(std::move(m_previousSink));
        tearDownReflection();
        Symbols::createSymbolDatabase();
    }

    // Enumerations and properties hold fixed symbols, and so do the type
    // names: they go before the symbols do.
    static void tearDownReflection()
    {
        VRN::Enum::postMain();
        VRN::Singleton<VRN::PropertyManager>::instance()->clear();
        VRN::NameTypeMap().clear();
        VRN::TypeDefaultDescription().clear();
        VRN::ClearSymbols();
        VRN::ClearFixedSymbols();
    }

    const std::string& log() const { return m_log; }
    void clearLog() { m_log.clear(); }

private:
    Logger::Sink m_previousSink;
    std::string m_log;
};

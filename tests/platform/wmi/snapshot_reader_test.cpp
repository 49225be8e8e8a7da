#include "platform/wmi/snapshot/snapshot_reader.h"

#include <string>

#include <gtest/gtest.h>

#include "platform/wmi/snapshot/scoped_snapshot.h"
#include "platform/wmi/wmi_provider_registry.h"
#include "tests/support/comma_decimal_locale.h"
#include "tests/support/temporary_directory.h"
#include "tests/support/test_snapshots.h"

namespace {

std::string loadError(const std::string& xml) {
  try {
    SnapshotProvider::fromXml(xml);
  } catch (const SnapshotError& error) {
    return error.what();
  }
  return "loaded";
}

std::string machineWith(const std::string& classBody) {
  return "<machine><class name=\"Win32_Test\">"
         "<property name=\"Count\" type=\"uint8\"/>"
         "<property name=\"Names\" type=\"string\" array=\"true\"/>" +
         classBody + "</class></machine>";
}

TEST(SnapshotReaderTest, ReadsTypedValuesNullsArraysAndFaults) {
  auto machine = SnapshotProvider::fromXml(R"(<?xml version="1.0" encoding="utf-8"?>
    <machine>
      <!-- comments are allowed -->
      <fault step="proxy-blanket" code="0x80070005"/>
      <class name="Win32_Test">
        <property name="Text" type="string"/>
        <property name="Flag" type="boolean"/>
        <property name="Big" type="uint64"/>
        <property name="Negative" type="sint32"/>
        <property name="Ratio" type="real64"/>
        <property name="When" type="datetime"/>
        <property name="Link" type="reference"/>
        <property name="Names" type="string" array="true"/>
        <property name="Codes" type="uint16" array="true"/>
        <instance>
          <value name="Text"> caf&#xe9; &amp; &#x101; </value>
          <value name="flag">TRUE</value>
          <value name="Big">18446744073709551615</value>
          <value name="Negative">-2147483648</value>
          <value name="Ratio">0.5</value>
          <value name="When">20230512000000.000000+000</value>
          <value name="Link">\\PC\root\cimv2:Win32_LogicalDisk.DeviceID="C:"</value>
          <array name="Names"><item>a</item><item></item><item>c</item></array>
          <array name="Codes"><item>3</item></array>
        </instance>
        <instance>
          <null name="Text"/>
          <array name="Names"/>
          <fail name="Flag" code="0x80041006"/>
        </instance>
        <fault step="query" code="0x80041001"/>
        <fault step="enumeration" after="1" delay-ms="61000"/>
      </class>
    </machine>)");

  EXPECT_EQ(machine->stepResult(WmiStep::ProxyBlanket), E_ACCESSDENIED);
  EXPECT_EQ(machine->stepResult(WmiStep::Connect), S_OK);
  std::optional<WmiClassDefinition> wmiClass = machine->findClass("WIN32_TEST");
  ASSERT_TRUE(wmiClass);
  EXPECT_EQ(wmiClass->name, "Win32_Test");
  EXPECT_EQ(wmiClass->findProperty("codes")->type, CIM_UINT16 | CIM_FLAG_ARRAY);
  EXPECT_EQ(machine->queryResult(*wmiClass), WBEM_E_FAILED);
  ASSERT_TRUE(machine->enumerationFault(*wmiClass));
  EXPECT_EQ(machine->enumerationFault(*wmiClass)->afterObjects, 1u);
  EXPECT_EQ(machine->enumerationFault(*wmiClass)->delay, std::chrono::milliseconds(61000));

  std::vector<WmiInstance> instances = machine->instances(*wmiClass);
  ASSERT_EQ(instances.size(), 2u);
  const auto& first = instances[0].values;
  EXPECT_EQ(first.at("Text"), WmiValue::string(L" caf\u00e9 & \u0101 "));
  EXPECT_EQ(first.at("Flag"), WmiValue::boolean(true));
  EXPECT_EQ(first.at("Big"), WmiValue::uint64(18446744073709551615ULL));
  EXPECT_EQ(first.at("Negative"), WmiValue::integer(CIM_SINT32, -2147483648LL));
  EXPECT_EQ(first.at("Ratio"), WmiValue::real(CIM_REAL64, 0.5));
  EXPECT_EQ(first.at("When"), WmiValue::datetime(L"20230512000000.000000+000"));
  EXPECT_EQ(first.at("Link"),
            WmiValue::reference(L"\\\\PC\\root\\cimv2:Win32_LogicalDisk.DeviceID=\"C:\""));
  EXPECT_EQ(first.at("Names"), WmiValue::stringArray({L"a", L"", L"c"}));
  EXPECT_EQ(first.at("Codes"), WmiValue::array(CIM_UINT16, {std::int64_t{3}}));

  const WmiInstance& second = instances[1];
  EXPECT_EQ(second.values.at("Text"), WmiValue::null(CIM_STRING));
  EXPECT_EQ(second.values.at("Names"), WmiValue::stringArray({}));
  EXPECT_EQ(second.values.count("Big"), 0u);
  EXPECT_EQ(second.getFailures.at("Flag"), WBEM_E_OUT_OF_MEMORY);
  EXPECT_FALSE(machine->findClass("Win32_Other"));
}

TEST(SnapshotReaderTest, RealsReadTheSameInAnyLocale) {
  const CommaDecimalLocale german;
  ASSERT_TRUE(german.active());
  auto machine = SnapshotProvider::fromXml(
      "<machine><class name=\"Win32_Test\"><property name=\"Ratio\" type=\"real64\"/>"
      "<instance><value name=\"Ratio\">2.75</value></instance></class></machine>");
  const auto instances = machine->instances(*machine->findClass("Win32_Test"));
  ASSERT_EQ(instances.size(), 1u);
  EXPECT_EQ(instances[0].values.at("Ratio"), WmiValue::real(CIM_REAL64, 2.75));
}

TEST(SnapshotReaderTest, NamesWhatIsWrong) {
  struct Case {
    const char* name;
    std::string xml;
    const char* expected;
  };
  const Case cases[] = {
      {"not XML", "<machine>", "snapshot: not readable XML: "},
      {"other document element", "<computer/>", "snapshot: the document element must be <machine>"},
      {"unknown element", "<machine><klass/></machine>", "snapshot: unexpected element <klass>"},
      {"class without name", "<machine><class/></machine>",
       "snapshot: class: attribute \"name\" missing"},
      {"class twice", "<machine><class name=\"Win32_A\"/><class name=\"win32_a\"/></machine>",
       "snapshot: class win32_a described twice"},
      {"unknown type",
       "<machine><class name=\"Win32_A\"><property name=\"P\" type=\"uint128\"/></class></machine>",
       "snapshot: class Win32_A: property P: unknown type \"uint128\""},
      {"property twice",
       "<machine><class name=\"Win32_A\"><property name=\"P\" type=\"string\"/>"
       "<property name=\"p\" type=\"string\"/></class></machine>",
       "snapshot: class Win32_A: property p declared twice"},
      {"undeclared property", machineWith("<instance><value name=\"Other\">1</value></instance>"),
       "snapshot: class Win32_Test: instance 1: value Other: the class has no such property"},
      {"out of range", machineWith("<instance><value name=\"Count\">256</value></instance>"),
       "snapshot: class Win32_Test: instance 1: value Count: \"256\" is not a value of its type"},
      {"not a number", machineWith("<instance><value name=\"Count\">3x</value></instance>"),
       "snapshot: class Win32_Test: instance 1: value Count: \"3x\" is not a value of its type"},
      {"value for an array", machineWith("<instance><value name=\"Names\">a</value></instance>"),
       "snapshot: class Win32_Test: instance 1: value Names: an array property takes <array>"},
      {"array for a scalar", machineWith("<instance/><instance><array name=\"Count\"/></instance>"),
       "snapshot: class Win32_Test: instance 2: array Count: not an array property"},
      {"given twice",
       machineWith("<instance><value name=\"Count\">1</value><null name=\"Count\"/></instance>"),
       "snapshot: class Win32_Test: instance 1: null Count: property given twice"},
      {"success code as failure",
       machineWith("<instance><fail name=\"Count\" code=\"0x40004\"/></instance>"),
       "snapshot: class Win32_Test: instance 1: fail Count: code \"0x40004\" is not a failure "
       "code such as 0x80041001"},
      {"unknown step", "<machine><fault step=\"query\" code=\"0x80041001\"/></machine>",
       "snapshot: fault step \"query\" is not com, security, locator, connect or proxy-blanket"},
      {"class step on the machine's level",
       machineWith("<fault step=\"connect\" code=\"0x80041001\"/>"),
       "snapshot: class Win32_Test: fault connect: a class fault is a query or enumeration fault"},
      {"enumeration fault with both",
       machineWith("<fault step=\"enumeration\" after=\"1\" code=\"0x80041001\" delay-ms=\"5\"/>"),
       "snapshot: class Win32_Test: fault enumeration: give either code or delay-ms"},
      {"enumeration fault without count",
       machineWith("<fault step=\"enumeration\" code=\"0x80041001\"/>"),
       "snapshot: class Win32_Test: fault enumeration: attribute \"after\" missing"},
      {"bad datetime",
       "<machine><class name=\"Win32_A\"><property name=\"D\" type=\"datetime\"/>"
       "<instance><value name=\"D\">2023-05-12</value></instance></class></machine>",
       "snapshot: class Win32_A: instance 1: value D: \"2023-05-12\" is not a value of its type"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(loadError(c.xml).rfind(c.expected, 0), 0u) << loadError(c.xml);
  }
}

TEST(SnapshotReaderTest, LoadsFilesAndNamesTheMissingOne) {
  TemporaryDirectory directory;
  auto file = directory.writeFile("machine.xml", machineWith("<instance/>"));
  EXPECT_TRUE(SnapshotProvider::loadFile(file)->findClass("Win32_Test"));

  auto missing = directory.path() / "absent.xml";
  try {
    SnapshotProvider::loadFile(missing);
    FAIL() << "loaded a missing file";
  } catch (const SnapshotError& error) {
    EXPECT_EQ(std::string(error.what()), missing.string() + ": cannot be opened");
  }
  auto broken = directory.writeFile("broken.xml", "<machine><class name=\"A\"></machine>");
  try {
    SnapshotProvider::loadFile(broken);
    FAIL() << "loaded a broken file";
  } catch (const SnapshotError& error) {
    EXPECT_EQ(std::string(error.what()).rfind(broken.string() + ": not readable XML", 0), 0u);
  }
}

TEST(SnapshotReaderTest, TheRecordedMachinesLoad) {
  for (const char* name : {"desktop.xml", "virtual_machine.xml", "failing_machine.xml"}) {
    SCOPED_TRACE(name);
    std::shared_ptr<SnapshotProvider> machine;
    ASSERT_NO_THROW(machine = SnapshotProvider::loadFile(snapshotFile(name)));
    auto processor = machine->findClass("Win32_Processor");
    ASSERT_TRUE(processor);
    EXPECT_EQ(machine->instances(*processor).size(), 1u);
  }
}

TEST(ScopedSnapshotTest, InstallsTheMachineAndPutsThePreviousProviderBack) {
  auto outer = SnapshotProvider::fromXml("<machine/>");
  ScopedWmiProvider outerInstallation(outer);
  {
    ScopedSnapshot machine(snapshotFile("virtual_machine.xml"));
    EXPECT_EQ(activeWmiProvider().get(), &machine.provider());
    EXPECT_TRUE(activeWmiProvider()->findClass("Win32_CacheMemory"));
  }
  EXPECT_EQ(activeWmiProvider(), outer);
}

}  // namespace

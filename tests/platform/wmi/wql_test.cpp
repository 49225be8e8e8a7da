#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/wmi/snapshot/snapshot_provider.h"
#include "platform/wmi/wql_evaluator.h"
#include "platform/wmi/wql_query.h"

namespace {

TEST(WqlQueryTest, ParsesTheSelectForms) {
  struct Case {
    const char* name;
    const wchar_t* text;
    std::vector<std::string> properties;
    std::string className;
    const char* whereProperty;
    const wchar_t* whereText;
  };
  const Case cases[] = {
      {"two names",
       L"Select AddressWidth,Architecture From Win32_Processor",
       {"AddressWidth", "Architecture"},
       "Win32_Processor",
       nullptr,
       nullptr},
      {"one name", L"Select Name From Win32_BIOS", {"Name"}, "Win32_BIOS", nullptr, nullptr},
      {"keywords in any case, blanks around commas",
       L"  SELECT a , b\tfrom X  ",
       {"a", "b"},
       "X",
       nullptr,
       nullptr},
      {"star", L"Select * From Win32_DiskDrive", {}, "Win32_DiskDrive", nullptr, nullptr},
      {"where with escaped backslashes",
       L"Select DeviceID,InterfaceType From Win32_DiskDrive Where "
       L"DeviceID=\"\\\\\\\\.\\\\PHYSICALDRIVE0\"",
       {"DeviceID", "InterfaceType"},
       "Win32_DiskDrive",
       "DeviceID",
       L"\\\\.\\PHYSICALDRIVE0"},
      {"where with single quotes and blanks",
       L"Select a From X WHERE b = 'it\\'s'",
       {"a"},
       "X",
       "b",
       L"it's"},
      {"escaped double quote",
       L"Select a From X Where b=\"say \\\"hi\\\"\"",
       {"a"},
       "X",
       "b",
       L"say \"hi\""},
      {"empty text", L"Select a From X Where b=\"\"", {"a"}, "X", "b", L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<WqlQuery> query = parseWql(c.text);
    ASSERT_TRUE(query);
    EXPECT_EQ(query->properties, c.properties);
    EXPECT_EQ(query->className, c.className);
    ASSERT_EQ(query->where.has_value(), c.whereProperty != nullptr);
    if (c.whereProperty) {
      EXPECT_EQ(query->where->property, c.whereProperty);
      EXPECT_EQ(query->where->text, c.whereText);
    }
  }
}

TEST(WqlQueryTest, RefusesOtherText) {
  const wchar_t* texts[] = {
      L"",
      L"Select From X",
      L"Select a, From X",
      L"Select a b From X",
      L"Select a FromX",
      L"Select a From",
      L"Select a From X Y",
      L"Select a From X Where",
      L"Select a From X Where b",
      L"Select a From X Where b=c",
      L"Select a From X Where b=\"open",
      L"Select a From X Where b=\"trailing\\",
      L"Select a From X Where b='mixed\"",
      L"Select 1a From X",
      L"Delete From X",
      L"ASSOCIATORS OF {Win32_LogicalDisk.DeviceID='C:'}",
  };
  for (const wchar_t* text : texts) {
    EXPECT_FALSE(parseWql(text)) << std::string(text, text + std::wcslen(text));
  }
}

class WqlEvaluatorTest : public ::testing::Test {
 protected:
  std::shared_ptr<SnapshotProvider> machine_ = SnapshotProvider::fromXml(R"(
    <machine>
      <class name="Win32_DiskDrive">
        <property name="DeviceID" type="string"/>
        <property name="InterfaceType" type="string"/>
        <property name="Index" type="uint32"/>
        <property name="Capabilities" type="uint16" array="true"/>
        <property name="Removable" type="boolean"/>
        <instance>
          <value name="DeviceID">\\.\PHYSICALDRIVE0</value>
          <value name="InterfaceType">SCSI</value>
          <value name="Index">0</value>
        </instance>
        <instance>
          <value name="DeviceID">\\.\PHYSICALDRIVE1</value>
          <value name="InterfaceType">IDE</value>
          <value name="Index">1</value>
        </instance>
        <instance>
          <value name="InterfaceType">USB</value>
        </instance>
      </class>
      <class name="Win32_Broken">
        <property name="Name" type="string"/>
        <fault step="query" code="0x80041001"/>
      </class>
    </machine>)");

  HRESULT run(const wchar_t* query) {
    result_ = WqlResult{};
    return evaluateWql(*machine_, query, result_);
  }

  std::vector<std::wstring> interfaceTypes() const {
    std::vector<std::wstring> types;
    for (const WmiInstance& instance : result_.instances) {
      types.push_back(std::get<std::wstring>(instance.values.at("InterfaceType").scalar()));
    }
    return types;
  }

  WqlResult result_;
};

TEST_F(WqlEvaluatorTest, SelectsInstancesAndNamesTheClassSpelling) {
  ASSERT_EQ(run(L"select interfacetype, DEVICEID from win32_diskdrive"), S_OK);
  EXPECT_EQ(result_.wmiClass.name, "Win32_DiskDrive");
  EXPECT_EQ(result_.selected, (std::vector<std::string>{"InterfaceType", "DeviceID"}));
  EXPECT_EQ(interfaceTypes(), (std::vector<std::wstring>{L"SCSI", L"IDE", L"USB"}));

  ASSERT_EQ(run(L"Select * From Win32_DiskDrive"), S_OK);
  EXPECT_EQ(result_.selected.size(), 5u);
}

TEST_F(WqlEvaluatorTest, WhereKeepsTheInstancesWhoseValueMatches) {
  struct Case {
    const char* name;
    const wchar_t* query;
    std::vector<std::wstring> kept;
  };
  const Case cases[] = {
      {"escaped object-path form",
       L"Select InterfaceType From Win32_DiskDrive Where DeviceID=\"\\\\\\\\.\\\\PHYSICALDRIVE1\"",
       {L"IDE"}},
      {"case-insensitive text",
       L"Select InterfaceType From Win32_DiskDrive Where DeviceID='\\\\\\\\.\\\\physicaldrive0'",
       {L"SCSI"}},
      {"unescaped backslashes vanish",
       L"Select InterfaceType From Win32_DiskDrive Where DeviceID=\"\\\\.\\PHYSICALDRIVE0\"",
       {}},
      {"integer by its decimal text",
       L"Select InterfaceType From Win32_DiskDrive Where Index=\"1\"",
       {L"IDE"}},
      {"null never matches", L"Select InterfaceType From Win32_DiskDrive Where DeviceID=\"\"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(run(c.query), S_OK);
    EXPECT_EQ(interfaceTypes(), c.kept);
  }
}

TEST_F(WqlEvaluatorTest, RefusesUnknownNamesBadTextAndFaultyClasses) {
  struct Case {
    const char* name;
    const wchar_t* query;
    HRESULT expected;
  };
  const Case cases[] = {
      {"unknown class", L"Select DeviceID From Win32_DiskDrives", WBEM_E_INVALID_CLASS},
      {"unknown property", L"Select DeviceID,Model From Win32_DiskDrive", WBEM_E_INVALID_QUERY},
      {"unknown where property", L"Select DeviceID From Win32_DiskDrive Where Model=\"x\"",
       WBEM_E_INVALID_QUERY},
      {"where on an array", L"Select DeviceID From Win32_DiskDrive Where Capabilities=\"3\"",
       WBEM_E_INVALID_QUERY},
      {"where on a boolean", L"Select DeviceID From Win32_DiskDrive Where Removable=\"true\"",
       WBEM_E_INVALID_QUERY},
      {"not WQL", L"Select DeviceID Win32_DiskDrive", WBEM_E_INVALID_QUERY},
      {"simulated query fault", L"Select Name From Win32_Broken", WBEM_E_FAILED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(run(c.query), c.expected);
  }
}

}  // namespace

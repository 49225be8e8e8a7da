#pragma once

#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "inspection/collected_results.h"
#include "inspection/wmi_com_wrapper_exception.h"
#include "platform/wmi/com_ptr.h"
#include "platform/wmi/wbem_interfaces.h"

// One connection to WMI's "ROOT\CIMV2" for one query: connect, executeQuery, readResults,
// then destroy, all on the creating thread. Every failure throws WmiComWrapperException.
class WmiComWrapper {
 public:
  // Initialises COM on this thread and connects; throws at the first failing step, after
  // undoing what the steps before it did.
  WmiComWrapper();
  // Releases the interfaces and undoes this object's COM initialisation.
  ~WmiComWrapper();
  WmiComWrapper(const WmiComWrapper&) = delete;
  WmiComWrapper& operator=(const WmiComWrapper&) = delete;

  // Starts a WQL query; throws when WMI refuses it.
  void executeQuery(const std::string& queryText);

  // Replaces the contents of `results` with one map per object of the last query, holding an
  // entry for every name (the reason in `error` when the property could not be read). Throws
  // when the enumeration fails; the objects read before stay in `results`. A wait of more than
  // a minute for the next object ends the enumeration quietly.
  void readResults(const std::vector<std::string>& propertyNames,
                   const boost::shared_ptr<ResultList>& results);

  // The property's value as narrow text ("" for null, string arrays joined with blanks);
  // throws when it cannot be read or has no narrow text form.
  static std::string getPropertyText(IWbemClassObject* object, const std::string& propertyName);

 private:
  void connect();
  void disconnect();

  bool comInitialised_ = false;
  ComPtr<IWbemLocator> locator_;
  ComPtr<IWbemServices> services_;
  ComPtr<IEnumWbemClassObject> enumerator_;
  std::string lastQuery_;
};

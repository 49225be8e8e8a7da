/*
 * Hands out the instances of a query result one by one and replays a recorded fault once a given
 * number of objects has been delivered. The position and the rest of the delay live in the object,
 * so they carry over from one Next call to the following one.
 */
#include "platform/wmi/provider_enumerator.h"

#include <chrono>
#include <memory>
#include <utility>

#include "platform/wmi/provider_class_object.h"

namespace {

class ProviderEnumerator : public ComObject<IEnumWbemClassObject> {
 public:
  ProviderEnumerator(WqlResult result, std::optional<WmiEnumerationFault> fault)
      : wmiClass_(std::make_shared<const WmiClassDefinition>(std::move(result.wmiClass))),
        selected_(std::make_shared<const std::vector<std::string>>(std::move(result.selected))),
        instances_(std::move(result.instances)),
        fault_(fault) {
    if (fault_) pendingDelay_ = fault_->delay;
  }

  HRESULT Next(LONG timeout, ULONG count, IWbemClassObject** objects, ULONG* returned) override {
    if (!objects || !returned || (timeout < 0 && timeout != WBEM_INFINITE)) {
      return WBEM_E_INVALID_PARAMETER;
    }
    *returned = 0;
    while (*returned < count) {
      if (fault_ && delivered_ == fault_->afterObjects) {
        // Objects stored earlier in this call stay counted in the output. The position does not
        // move, so later calls that ask for objects fail again.
        if (FAILED(fault_->failure)) return fault_->failure;
        // The slow object is simulated: a wait shorter than its delay uses up that much of it.
        std::chrono::milliseconds wait(timeout);
        // With a delay of 500 ms, two calls with a timeout of 200 ms time out and leave 100 ms; a
        // third delivers the object. Nothing really sleeps.
        if (timeout != WBEM_INFINITE && wait < pendingDelay_) {
          pendingDelay_ -= wait;
          return WBEM_S_TIMEDOUT;
        }
        pendingDelay_ = std::chrono::milliseconds(0);
      }
      if (delivered_ == instances_.size()) return WBEM_S_FALSE;
      // Moving empties the stored instance, which is sound because the position only goes forward.
      objects[(*returned)++] =
          createProviderClassObject(wmiClass_, selected_, std::move(instances_[delivered_++]));
    }
    return WBEM_S_NO_ERROR;
  }

 private:
  std::shared_ptr<const WmiClassDefinition> wmiClass_;
  std::shared_ptr<const std::vector<std::string>> selected_;
  std::vector<WmiInstance> instances_;
  std::optional<WmiEnumerationFault> fault_;
  std::chrono::milliseconds pendingDelay_{0};
  std::size_t delivered_ = 0;
};

}  // namespace

IEnumWbemClassObject* createProviderEnumerator(WqlResult result,
                                               std::optional<WmiEnumerationFault> fault) {
  return new ProviderEnumerator(std::move(result), fault);
}

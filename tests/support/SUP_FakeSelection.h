#ifndef TESTS_SUPPORT_SUP_FAKESELECTION_H
#define TESTS_SUPPORT_SUP_FAKESELECTION_H
// SUP_FakeSelection.h - a product selection for projectors made without a map window: a product
// is selected (unless told otherwise) and the listeners are kept so that a change can be sent.

#include "map/MAP_ProductSelection.h"

#include <set>

namespace support {

class FakeSelection_t : public map::ProductSelection_t {
public:
    bool HasProduct() const override { return selected; }
    void AddListener(map::ProductSelectionListener_t* l) override { listeners.insert(l); }
    void RemoveListener(map::ProductSelectionListener_t* l) override { listeners.erase(l); }
    void Notify()
    {
        for (auto* l : listeners) l->OnProductSelectionChanged();
    }
    bool selected = true;
    std::set<map::ProductSelectionListener_t*> listeners;
};

} // namespace support

#endif

#ifndef MAP_PRODUCTSELECTION_H
#define MAP_PRODUCTSELECTION_H
// MAP_ProductSelection.h - what the map display needs of the product selection: whether a product
// is selected, and listeners told when the selection changes.

namespace map {

class ProductSelectionListener_t {
public:
    virtual ~ProductSelectionListener_t() = default;
    virtual void OnProductSelectionChanged() = 0;
};

class ProductSelection_t {
public:
    virtual ~ProductSelection_t() = default;
    virtual bool HasProduct() const = 0;
    virtual void AddListener(ProductSelectionListener_t* listener) = 0;
    virtual void RemoveListener(ProductSelectionListener_t* listener) = 0;
};

} // namespace map

#endif

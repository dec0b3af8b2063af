// Binding between objects with published properties and the text form of component
// streams: stored properties to form properties and back.
#pragma once

#include "settings/properties.h"
#include "syntax/text_form.h"

#include <string>
#include <vector>

namespace kalvet {

// Appends the stored properties of object, in declaration order, as form properties;
// sub-object properties get the prefix "Name.", string lists the suffix ".Strings".
void WriteObjectProps(TPersistent& object, std::vector<TFormProperty>& out,
                      const std::string& prefix = {});

// Applies form properties to object. A property that the object does not have, a value
// of the wrong kind or a value its setter refuses is skipped; skipped (when given)
// receives a line per skipped property.
void ReadObjectProps(TPersistent& object, const std::vector<TFormProperty>& props,
                     std::vector<std::string>* skipped = nullptr);

} // namespace kalvet

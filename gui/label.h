// Label: a text object sized to its text by default.
#pragma once
#include "gui/obj.h"

namespace gui {

enum class label_long : uint8_t {
    wrap, // break lines at the width; height grows
    dots, // cut with "..." when it does not fit
    clip, // cut at the edges
};

extern const obj_class label_class;
obj *label_create(obj *parent);
void label_set_text(obj *l, const char *txt); // copied; null keeps and redraws the text
void label_set_text_fmt(obj *l, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
const char *label_text(const obj *l);
void label_set_long(obj *l, label_long mode);
label_long label_long_mode(const obj *l);

} // namespace gui

#pragma once
// The date formats a form's date element offers, in list order: the draw object's property page
// and the editors' property panes show the same list.
namespace tablonstore {

inline constexpr const char16_t* kDateFormats[] = {
    u"%y 年 %m 月 %d 日",
    u"%y 年 %mm 月 %dd 日",
    u"%Y 年 %m 月 %d 日",
    u"%Y 年 %mm 月 %dd 日",
    u"%gge 年 %m 月 %d 日",
    u"%gge 年 %mm 月 %dd 日",
    u"%ggge 年 %m 月 %d 日",
    u"%ggge 年 %mm 月 %dd 日",
    u"%ge 年 %m 月 %d 日",
    u"%ge 年 %mm 月 %dd 日",
    u"%ggge 年 %m 月 %d 日 (%aa)",
    u"%ggge 年 %m 月 %d 日 %AA",
    u"%y/%m/%d",
    u"%y/%mm/%dd",
    u"%Y/%m/%d",
    u"%Y/%mm/%dd",
    u"%y/%m/%d (%A)",
    u"%Y/%mm/%dd %a",
    u"%Y/%mm/%dd %p%I:%M:%S",
    u"%Y/%mm/%dd %H:%M:%S",
};

}  // namespace tablonstore

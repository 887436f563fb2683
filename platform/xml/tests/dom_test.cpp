// The document object model: building and changing trees, selection, attributes, typed values.
#include <cmath>
#include <vector>

#include "helpers.h"

using namespace xml_test;

namespace {

// Shared by the selection, missing-node and identity tests, which depend on its exact shape: two
// Line elements with Grid second, and QCalSet 11 holding the one QCalItem. The blanks around the 0
// in Grid are deliberate, because the expected text is "0". Check the rows of SelectsWithXPath
// before adding or reordering nodes here.
constexpr char16_t kDefaults[] = uR"(<dataRoot>
  <Tablon><Full>-1</Full><Grid> 0 </Grid></Tablon>
  <Lines>
    <Line status="Net1_Normal" Color="255" Style="0" Width="2"/>
    <Line status="Grid" Color="16711680" Style="2" Width="1"/>
  </Lines>
  <Fonts><Font categ="Form" Size="10.5">ＭＳ Ｐ明朝</Font><Font categ="Item">Arial</Font></Fonts>
  <QCal><QCalSets id="1"><QCalSet SetID="11" Name="標準"><QCalItem CalID="1"/></QCalSet><QCalSet SetID="12"/></QCalSets></QCal>
</dataRoot>)";

// The element comes back without a parent, so the caller has to append it somewhere. A failure is
// recorded with EXPECT_EQ because the ASSERT macros return without a value and cannot be used in a
// function that returns one.
IXMLDOMElementPtr make_element(IXMLDOMDocument* doc, std::u16string_view name)
{
    IXMLDOMElementPtr e;
    EXPECT_EQ(doc->createElement(Bstr(name), e.put()), S_OK);
    return e;
}

// Gives null both for a null argument and for an object that does not offer the node interface.
// The HRESULT is dropped, so callers have to test the pointer.
IXMLDOMNodePtr as_node(IUnknown* p)
{
    IXMLDOMNodePtr n;
    if (p) p->QueryInterface(IID_IXMLDOMNode, n.put_void());
    return n;
}

}  // namespace

TEST(XmlDom, BuildsATreeAndWritesIt)
{
    auto doc = new_document();
    auto root = make_element(doc.get(), u"dataRoot");
    ASSERT_EQ(doc->appendChild(root.get(), nullptr), S_OK);
    auto lib = make_element(doc.get(), u"YearHolidayLib");
    // The month and day go in as 16-bit integers and come out as the texts "1", "5" and "3" in the
    // XML below.
    for (SHORT month : {SHORT(1), SHORT(5)}) {
        auto h = make_element(doc.get(), u"Holiday");
        ASSERT_EQ(h->setAttribute(Bstr(u"Month"), Variant(month)), S_OK);
        ASSERT_EQ(h->setAttribute(Bstr(u"Day"), Variant(SHORT(3))), S_OK);
        ASSERT_EQ(lib->appendChild(h.get(), nullptr), S_OK);
    }
    // Selections work on an element that is not in the tree yet.
    IXMLDOMNodeListPtr holidays;
    // The path is relative, so it looks at the children of lib. Of months 1 and 5 just the second
    // Holiday passes the predicate, which gives the length of 1.
    ASSERT_EQ(lib->selectNodes(Bstr(u"Holiday[@Month=5]"), holidays.put()), S_OK);
    EXPECT_EQ(length_of(holidays.get()), 1);
    ASSERT_EQ(root->appendChild(lib.get(), nullptr), S_OK);
    // Set after lib was appended, yet expected in the document's XML: appendChild links the node
    // itself, so later changes through the same pointer show up in the tree.
    ASSERT_EQ(lib->setAttribute(Bstr(u"Default"), Variant(u"祝日")), S_OK);
    EXPECT_EQ(xml_of(doc.get()), u"<dataRoot><YearHolidayLib Default=\"祝日\"><Holiday Month=\"1\" Day=\"3\"/>"
                                 u"<Holiday Month=\"5\" Day=\"3\"/></YearHolidayLib></dataRoot>\n");
    IXMLDOMElementPtr top;
    ASSERT_EQ(doc->get_documentElement(top.put()), S_OK);
    // Identity is checked, not equal content: the document must hand back the very object that was
    // appended.
    EXPECT_TRUE(platform::same_object(top.get(), root.get()));
}

TEST(XmlDom, MissingThingsAnswerFalseAndNull)
{
    auto doc = parse(kDefaults);
    auto line = select(doc.get(), u"/dataRoot/Lines/Line[@status='Grid']");
    ASSERT_TRUE(line);
    // The helper reports an absent attribute as the literal text <null>, which keeps it distinct
    // from an attribute whose value is empty.
    EXPECT_EQ(attribute(line.get(), u"Nothing"), u"<null>");

    // The pointer starts as non-null junk so that the check below proves the call wrote null
    // itself. It has to be a raw pointer, since a smart pointer would try to release the bogus
    // address.
    IXMLDOMNode* raw = reinterpret_cast<IXMLDOMNode*>(0x1);
    EXPECT_EQ(doc->selectSingleNode(Bstr(u"/dataRoot/Nothing"), &raw), S_FALSE);
    EXPECT_EQ(raw, nullptr);

    IXMLDOMAttributePtr attr;
    // S_FALSE is a success code, so SUCCEEDED() holds for a missing attribute as well. Callers
    // must compare with S_OK or test the pointer.
    EXPECT_EQ(element(line.get())->getAttributeNode(Bstr(u"Nothing"), attr.put()), S_FALSE);
    EXPECT_FALSE(attr);
    EXPECT_EQ(element(line.get())->removeAttribute(Bstr(u"Nothing")), S_FALSE);

    auto empty = new_document();
    IXMLDOMElementPtr root;
    EXPECT_EQ(empty->get_documentElement(root.put()), S_FALSE);
    EXPECT_FALSE(root);
}

// One row of the table in SelectsWithXPath. When count is 0 the loop stops before it reads
// attribute and expected, so those rows leave both null.
struct SelectCase {
    const char16_t* context;  // null: the document
    const char16_t* query;
    LONG count;
    const char16_t* attribute;  // attribute of the first node to check, or null for its text
    const char16_t* expected;
};

TEST(XmlDom, SelectsWithXPath)
{
    // XPath positions count from 1, so Line[2] and Line[last()] both mean the Grid line. A row
    // with several matches, such as the plain Line query, describes the first one in document
    // order, here Net1_Normal.
    const SelectCase cases[] = {
        {nullptr, u"/dataRoot/Tablon/Full", 1, nullptr, u"-1"},
        {nullptr, u"/dataRoot/Tablon/Grid", 1, nullptr, u"0"},
        {nullptr, u"/dataRoot/Lines/Line[@status='Grid']", 1, u"Color", u"16711680"},
        {nullptr, u"/dataRoot/Lines/Line[@status='Missing']", 0, nullptr, nullptr},
        {nullptr, u"/dataRoot/Fonts/Font[@categ='Form']", 1, nullptr, u"ＭＳ Ｐ明朝"},
        {nullptr, u"/dataRoot/QCal/QCalSets/QCalSet[@SetID=12]", 1, u"SetID", u"12"},
        {nullptr, u"/dataRoot/QCal/QCalSets[@id=1]", 1, u"id", u"1"},
        {nullptr, u"/dataRoot/Lines/Line[2]", 1, u"status", u"Grid"},
        {nullptr, u"/dataRoot/Lines/Line[last()]", 1, u"status", u"Grid"},
        {nullptr, u"/dataRoot/Lines/Line[1]", 1, u"status", u"Net1_Normal"},
        {nullptr, u"//QCalItem", 1, u"CalID", u"1"},
        {nullptr, u"/dataRoot/Lines/Line", 2, u"status", u"Net1_Normal"},
        {u"/dataRoot/Lines", u"Line[@status='Grid']", 1, u"Width", u"1"},
        {u"/dataRoot/QCal/QCalSets", u"QCalSet[@SetID=11]/QCalItem", 1, u"CalID", u"1"},
        {u"/dataRoot/Lines", u"../Tablon/Full", 1, nullptr, u"-1"},
    };
    auto doc = parse(kDefaults);
    // Each query runs twice, once for the whole list and once for a single node, and the two
    // answers must agree on whether something matched.
    for (const auto& c : cases) {
        SCOPED_TRACE(utf8(c.query));
        // With a null context the query starts at the document itself; otherwise it starts at the
        // node found first, as in the row that climbs from Lines through ".." to Tablon/Full.
        IXMLDOMNodePtr ctx = c.context ? select(doc.get(), c.context) : as_node(doc.get());
        ASSERT_TRUE(ctx);
        IXMLDOMNodeListPtr list;
        // No match is still S_OK here, with a list of length 0, while selectSingleNode below
        // reports the same situation as S_FALSE.
        ASSERT_EQ(ctx->selectNodes(Bstr(c.query), list.put()), S_OK);
        EXPECT_EQ(length_of(list.get()), c.count);
        IXMLDOMNodePtr first;
        EXPECT_EQ(ctx->selectSingleNode(Bstr(c.query), first.put()), c.count ? S_OK : S_FALSE);
        // Without a match first is null, and reading its text or attribute would make no sense.
        if (!c.count) continue;
        ASSERT_TRUE(first);
        EXPECT_EQ(c.attribute ? attribute(first.get(), c.attribute) : text_of(first.get()), c.expected);
    }

    // Attribute nodes are selected too.
    IXMLDOMNodeListPtr colors;
    ASSERT_EQ(doc->selectNodes(Bstr(u"/dataRoot/Lines/Line/@Color"), colors.put()), S_OK);
    ASSERT_EQ(length_of(colors.get()), 2);
    IXMLDOMNodePtr color;
    // List indexes count from 0, unlike XPath positions, so item 1 is the Color of the second
    // Line.
    ASSERT_EQ(colors->get_item(1, color.put()), S_OK);
    EXPECT_EQ(text_of(color.get()), u"16711680");

    // An unclosed bracket, an expression that yields a number instead of nodes and an undeclared
    // prefix must give failure codes. S_FALSE would make a faulty query look like one that found
    // nothing.
    for (const char16_t* bad : {u"/dataRoot/[", u"count(/dataRoot)", u"/undeclared:dataRoot", u""}) {
        SCOPED_TRACE(utf8(bad));
        IXMLDOMNodeListPtr list;
        EXPECT_TRUE(FAILED(doc->selectNodes(Bstr(bad), list.put())));
        IXMLDOMNodePtr n;
        EXPECT_TRUE(FAILED(doc->selectSingleNode(Bstr(bad), n.put())));
    }
}

// Queries of one document run one after another: a prefix in scope at one query's node is not
// known to the next query from a node outside that scope, and an error leaves nothing behind.
TEST(XmlDom, EachQueryKnowsOnlyThePrefixesInScopeAtItsNode)
{
    // The prefix p is declared on a alone. Its sibling b lies outside that scope, and the x inside
    // b has no namespace.
    auto doc = parse(u"<r><a xmlns:p=\"urn:one\"><p:x n=\"1\"/></a><b><x n=\"2\"/></b></r>");
    auto a = select(doc.get(), u"/r/a");
    auto b = select(doc.get(), u"/r/b");
    ASSERT_TRUE(a && b);
    // The second round repeats the queries after the first has used the prefix and caused two
    // errors, so a leftover prefix or error state would show up there.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        auto in_scope = select(a.get(), u"p:x");
        ASSERT_TRUE(in_scope);
        EXPECT_EQ(attribute(in_scope.get(), u"n"), u"1");
        IXMLDOMNodePtr n;
        // The path starts at the top and a p:x element does exist, but the prefix is resolved at
        // b, where it is unknown. The answer is therefore a failure, not S_FALSE.
        EXPECT_TRUE(FAILED(b->selectSingleNode(Bstr(u"//p:x"), n.put())));
        EXPECT_TRUE(FAILED(doc->selectSingleNode(Bstr(u"/r/["), n.put())));
        // Runs straight after the syntax error above and must work as if that query had never been
        // made.
        auto plain = select(b.get(), u"x[last()]");
        ASSERT_TRUE(plain);
        EXPECT_EQ(attribute(plain.get(), u"n"), u"2");
    }
}

// Two different queries lead to the second Line and must return one and the same object, so
// callers may compare nodes by identity. The way back from a node to its document keeps the same
// rule.
TEST(XmlDom, SameNodeSameObject)
{
    auto doc = parse(kDefaults);
    auto a = select(doc.get(), u"/dataRoot/Lines/Line[2]");
    auto b = select(doc.get(), u"/dataRoot/Lines/Line[@status='Grid']");
    EXPECT_TRUE(platform::same_object(a.get(), b.get()));
    IXMLDOMDocumentPtr owner;
    ASSERT_EQ(a->get_ownerDocument(owner.put()), S_OK);
    EXPECT_TRUE(platform::same_object(owner.get(), doc.get()));
}

TEST(XmlDom, NodesOutliveTheDocumentReference)
{
    // A list of elements is kept after its document is released (the moved-holiday list).
    IXMLDOMNodeListPtr list;
    {
        // The inner scope ends the test's own reference to the document. From then on the list has
        // to keep the nodes alive, including the path up to their parents.
        auto doc = parse(u"<list><YearHoliday date=\"2021-07-23\"/><x><YearHoliday date=\"2021-07-24\"/></x></list>");
        ASSERT_EQ(doc->getElementsByTagName(Bstr(u"YearHoliday"), list.put()), S_OK);
    }
    ASSERT_EQ(length_of(list.get()), 2);
    IXMLDOMNodePtr second;
    // The search goes through nested levels in document order, so item 1 is the element inside x,
    // and its parent can still be reached.
    ASSERT_EQ(list->get_item(1, second.put()), S_OK);
    EXPECT_EQ(attribute(second.get(), u"date"), u"2021-07-24");
    IXMLDOMNodePtr parent;
    ASSERT_EQ(second->get_parentNode(parent.put()), S_OK);
    EXPECT_EQ(name_of(parent.get()), u"x");
}

// The steps build on each other: every expected text follows from the tree the step before left
// behind, so a step cannot be moved or dropped alone.
TEST(XmlDom, ChangesTheTree)
{
    auto doc = parse(u"<r><a/><b/><c/></r>");
    auto r = select(doc.get(), u"/r");
    auto a = select(doc.get(), u"/r/a");
    auto c = select(doc.get(), u"/r/c");

    // insertBefore with a reference node; moving a node already in the tree.
    ASSERT_EQ(r->insertBefore(c.get(), Variant(static_cast<IUnknown*>(a.get())), nullptr), S_OK);
    // There is still one c: a node has a single place in the tree, so inserting it elsewhere takes
    // it out of its old position.
    EXPECT_EQ(xml_of(r.get()), u"<r><c/><a/><b/></r>");
    // An empty reference appends.
    ASSERT_EQ(r->insertBefore(c.get(), Variant(), nullptr), S_OK);
    // c was first and is now last again, which restores the starting order for the replacement
    // that follows.
    EXPECT_EQ(xml_of(r.get()), u"<r><a/><b/><c/></r>");

    // replaceChild hands back the old node, which stays usable.
    auto d = make_element(doc.get(), u"d");
    IXMLDOMNodePtr old;
    ASSERT_EQ(r->replaceChild(d.get(), a.get(), old.put()), S_OK);
    EXPECT_TRUE(platform::same_object(old.get(), a.get()));
    EXPECT_EQ(xml_of(r.get()), u"<r><d/><b/><c/></r>");
    IXMLDOMNodePtr no_parent;
    // Once replaced, the old node has no parent, and that is answered with S_FALSE instead of an
    // error.
    EXPECT_EQ(a->get_parentNode(no_parent.put()), S_FALSE);

    // removeChild, then the removed node goes back in.
    IXMLDOMNodePtr removed;
    // The order goes from d, b, c to b, c and, after the append, to b, c, d. The removed node can
    // be put back without being created again.
    ASSERT_EQ(r->removeChild(d.get(), removed.put()), S_OK);
    ASSERT_EQ(r->appendChild(removed.get(), nullptr), S_OK);
    EXPECT_EQ(xml_of(r.get()), u"<r><b/><c/><d/></r>");

    // Adjacent text nodes stay separate nodes.
    IXMLDOMTextPtr t1, t2;
    ASSERT_EQ(doc->createTextNode(Bstr(u"x"), t1.put()), S_OK);
    ASSERT_EQ(doc->createTextNode(Bstr(u"y"), t2.put()), S_OK);
    // a has been out of the tree since replaceChild, yet it still accepts children and answers
    // queries about them.
    ASSERT_EQ(a->appendChild(t1.get(), nullptr), S_OK);
    ASSERT_EQ(a->appendChild(t2.get(), nullptr), S_OK);
    IXMLDOMNodeListPtr kids;
    ASSERT_EQ(a->get_childNodes(kids.put()), S_OK);
    EXPECT_EQ(length_of(kids.get()), 2);
    // The text of an element joins its text nodes in order, so "x" and "y" read as "xy" although
    // they are counted as two children.
    EXPECT_EQ(text_of(a.get()), u"xy");
}

// E_FAIL stands for a placement that would break the tree's structure, E_INVALIDARG for a node
// argument that does not fit the call: null, from another document, or not a child of this parent.
TEST(XmlDom, RefusesChangesThatBreakTheTree)
{
    auto doc = parse(u"<r><a><b/></a></r>");
    auto other = parse(u"<o/>");
    auto r = select(doc.get(), u"/r");
    auto a = select(doc.get(), u"/r/a");
    auto b = select(doc.get(), u"/r/a/b");
    auto o = select(other.get(), u"/o");

    // b lies inside a, so this move would make a its own descendant and cut the pair off from the
    // root.
    EXPECT_EQ(b->appendChild(a.get(), nullptr), E_FAIL);  // into its own subtree
    EXPECT_EQ(a->appendChild(a.get(), nullptr), E_FAIL);
    EXPECT_EQ(r->appendChild(o.get(), nullptr), E_INVALIDARG);  // another document's node
    EXPECT_EQ(r->removeChild(b.get(), nullptr), E_INVALIDARG);  // not a child
    EXPECT_EQ(r->appendChild(nullptr, nullptr), E_INVALIDARG);
    // A document has one root element, and r already holds that place.
    EXPECT_EQ(doc->appendChild(make_element(doc.get(), u"second").get(), nullptr), E_FAIL);
    IXMLDOMTextPtr text;
    ASSERT_EQ(doc->createTextNode(Bstr(u"t"), text.put()), S_OK);
    EXPECT_EQ(text->appendChild(make_element(doc.get(), u"x").get(), nullptr), E_FAIL);
    // Text may not stand at the top level, next to the root element.
    EXPECT_EQ(doc->appendChild(text.get(), nullptr), E_FAIL);
    // A refused change must leave no trace: after all the calls above the document reads exactly
    // as it was loaded.
    EXPECT_EQ(xml_of(doc.get()), u"<r><a><b/></a></r>\n");
}

TEST(XmlDom, ChildListsAreLive)
{
    auto doc = parse(u"<r><a/><b/></r>");
    auto r = select(doc.get(), u"/r");
    IXMLDOMNodeListPtr kids;
    ASSERT_EQ(r->get_childNodes(kids.put()), S_OK);
    IXMLDOMNodePtr n;
    // Moves the list's cursor past a. The loop further down relies on that position.
    ASSERT_EQ(kids->nextNode(n.put()), S_OK);
    EXPECT_EQ(name_of(n.get()), u"a");
    // The temporary pointer lets go of the new element at the end of this statement, and from then
    // on the tree keeps it alive.
    ASSERT_EQ(r->appendChild(make_element(doc.get(), u"c").get(), nullptr), S_OK);
    // The list was fetched when there were two children and now counts three, so it reads the tree
    // instead of a snapshot.
    EXPECT_EQ(length_of(kids.get()), 3);
    std::u16string names;
    // Continues behind a instead of starting over and also meets the child added meanwhile, hence
    // "bc".
    while (kids->nextNode(n.put()) == S_OK)
        names += name_of(n.get());
    EXPECT_EQ(names, u"bc");
    // Past the end the call answers S_FALSE and clears the pointer, so n does not keep the last
    // node.
    EXPECT_EQ(kids->nextNode(n.put()), S_FALSE);
    EXPECT_FALSE(n);
    kids->reset();
    ASSERT_EQ(kids->nextNode(n.put()), S_OK);
    EXPECT_EQ(name_of(n.get()), u"a");
    // Valid indexes are 0 to 2 here. Too large and negative ones both count as "no such item", not
    // as an error.
    EXPECT_EQ(kids->get_item(7, n.put()), S_FALSE);
    EXPECT_EQ(kids->get_item(-1, n.put()), S_FALSE);
}

TEST(XmlDom, EscapesMarkupInTextAndAttributes)
{
    const std::u16string raw = u"a&b<c>d'e\"f";
    // The suite also stores texts it escaped itself; the document escapes them once more.
    const std::u16string pre_escaped = u"&amp;lt;x&gt;";
    auto doc = parse(u"<r/>");
    auto r = element(select(doc.get(), u"/r").get());
    for (const auto& value : {raw, pre_escaped}) {
        SCOPED_TRACE(utf8(value));
        ASSERT_EQ(r->setAttribute(Bstr(u"name"), Variant(value)), S_OK);
        ASSERT_EQ(r->put_text(Bstr(value)), S_OK);
        EXPECT_EQ(attribute(r.get(), u"name"), value);
        // Reading the value back from the same tree would not show an escaping mistake; parsing
        // the written text into a second document does.
        auto copy = parse(xml_of(doc.get()));
        auto r2 = select(copy.get(), u"/r");
        EXPECT_EQ(attribute(r2.get(), u"name"), value);
        EXPECT_EQ(text_of(r2.get()), value);
    }
    // The loop ended with the other value in place, so the raw one is set again before the exact
    // output is compared.
    ASSERT_EQ(r->setAttribute(Bstr(u"name"), Variant(raw)), S_OK);
    ASSERT_EQ(r->put_text(Bstr(raw)), S_OK);
    // The double quote is escaped in the attribute, where it would end the value, but stays as it
    // is in the text. The apostrophe is left alone in both because attributes are written in
    // double quotes.
    EXPECT_EQ(xml_of(r.get()), u"<r name=\"a&amp;b&lt;c&gt;d'e&quot;f\">a&amp;b&lt;c&gt;d'e\"f</r>");

    // Characters XML cannot carry are refused rather than written into an unreadable file.
    EXPECT_EQ(r->setAttribute(Bstr(u"bad"), Variant(u"a\u0001b")), E_INVALIDARG);
    EXPECT_EQ(r->put_text(Bstr(u"a\u0001b")), E_INVALIDARG);
    // A name may neither begin with a digit nor contain a space. The value itself is fine, so the
    // refusal comes from the name.
    EXPECT_EQ(r->setAttribute(Bstr(u"1bad name"), Variant(u"x")), E_INVALIDARG);
}

TEST(XmlDom, TypedAttributeValuesGoThroughVariants)
{
    auto doc = parse(u"<r/>");
    auto r = element(select(doc.get(), u"/r").get());
    // The largest 32-bit value shows that the unsigned type is respected: it must become
    // 4294967295, not -1. The signed short below must keep its minus sign.
    ASSERT_EQ(r->setAttribute(Bstr(u"Color"), Variant(ULONG(0xFFFFFFFFu))), S_OK);
    ASSERT_EQ(r->setAttribute(Bstr(u"Style"), Variant(SHORT(-1))), S_OK);
    ASSERT_EQ(r->setAttribute(Bstr(u"Ratio"), Variant(1.5)), S_OK);
    EXPECT_EQ(attribute(r.get(), u"Color"), u"4294967295");
    EXPECT_EQ(attribute(r.get(), u"Style"), u"-1");
    EXPECT_EQ(attribute(r.get(), u"Ratio"), u"1.5");
    Variant v;
    ASSERT_EQ(r->getAttribute(Bstr(u"Color"), v.put()), S_OK);
    // Converts the stored value back to an unsigned number; the full 32-bit range has to survive
    // the way there and back.
    ASSERT_EQ(v.change_type(VT_UI4), S_OK);
    EXPECT_EQ(v.get().ulVal, 0xFFFFFFFFu);
}

TEST(XmlDom, WhiteSpaceFollowsPreserveWhiteSpace)
{
    const char16_t* text = u"<a>\n  <b> x </b>\n</a>";
    auto doc = parse(text);
    auto a = select(doc.get(), u"/a");
    IXMLDOMNodeListPtr kids;
    ASSERT_EQ(a->get_childNodes(kids.put()), S_OK);
    // The line breaks around b are dropped by default, leaving b as the one child, and the text of
    // b is read without its outer blanks.
    EXPECT_EQ(length_of(kids.get()), 1);
    EXPECT_EQ(text_of(select(doc.get(), u"/a/b").get()), u"x");

    auto kept = new_document();
    // Set before loadXML so that it applies to this parse.
    ASSERT_EQ(kept->put_preserveWhiteSpace(VARIANT_TRUE), S_OK);
    VARIANT_BOOL ok = VARIANT_FALSE;
    ASSERT_EQ(kept->loadXML(Bstr(text), &ok), S_OK);
    auto a2 = select(kept.get(), u"/a");
    ASSERT_EQ(a2->get_childNodes(kids.put()), S_OK);
    // The three children are the white space before b, b itself and the line break after it.
    EXPECT_EQ(length_of(kids.get()), 3);
    EXPECT_EQ(text_of(select(kept.get(), u"/a/b").get()), u" x ");
}

TEST(XmlDom, FailedLoadEmptiesTheDocumentAndExplains)
{
    auto doc = parse(u"<r><a/></r>");
    auto a = select(doc.get(), u"/r/a");
    // Starts as true so that the check below proves the failed load wrote false.
    VARIANT_BOOL ok = VARIANT_TRUE;
    // A malformed text gives S_FALSE, which still passes SUCCEEDED(), so callers must look at the
    // flag or compare with S_OK.
    EXPECT_EQ(doc->loadXML(Bstr(u"<r>\n<a></b></r>"), &ok), S_FALSE);
    EXPECT_EQ(ok, VARIANT_FALSE);
    IXMLDOMElementPtr root;
    // The earlier content is gone as well, and the part read before the error is not kept as a
    // partial tree.
    EXPECT_EQ(doc->get_documentElement(root.put()), S_FALSE);
    IXMLDOMParseErrorPtr err;
    ASSERT_EQ(doc->get_parseError(err.put()), S_OK);
    LONG code = 0, line = 0;
    err->get_errorCode(&code);
    err->get_line(&line);
    EXPECT_EQ(code, XML_E_NOT_WELL_FORMED);
    EXPECT_EQ(line, 2);
    Bstr reason;
    err->get_reason(reason.put());
    EXPECT_FALSE(reason.empty());
    // A node taken out by the failed load is still usable.
    EXPECT_EQ(name_of(a.get()), u"a");

    ASSERT_EQ(doc->loadXML(Bstr(u"<ok/>"), &ok), S_OK);
    // The error object is fetched again after the successful load, and its code is back to 0.
    ASSERT_EQ(doc->get_parseError(err.put()), S_OK);
    err->get_errorCode(&code);
    EXPECT_EQ(code, 0);
}

TEST(XmlDom, NamespacedResourceDocument)
{
    const Bstr uri(u"urn:velta:resource");
    auto doc = new_document();
    IXMLDOMNodePtr root;
    // createNode accepts the node type in several forms, and this test uses three: a LONG here,
    // the type's name for Progress and a SHORT for Resource.
    ASSERT_EQ(doc->createNode(Variant(LONG(NODE_ELEMENT)), Bstr(u"pm:dataRoot"), uri, root.put()), S_OK);
    IXMLDOMCommentPtr comment;
    ASSERT_EQ(doc->createComment(Bstr(u"ＶＥＬＴＡ用のリソースデータをＸＭＬで表現しています。"), comment.put()), S_OK);
    ASSERT_EQ(doc->appendChild(comment.get(), nullptr), S_OK);
    ASSERT_EQ(doc->appendChild(root.get(), nullptr), S_OK);
    for (LONG pos : {10, 20}) {
        IXMLDOMNodePtr progress;
        ASSERT_EQ(doc->createNode(Variant(u"element"), Bstr(u"pm:Progress"), uri, progress.put()), S_OK);
        ASSERT_EQ(element(progress.get())->setAttribute(Bstr(u"pos"), Variant(pos)), S_OK);
        ASSERT_EQ(root->appendChild(progress.get(), nullptr), S_OK);
    }
    IXMLDOMNodePtr resource;
    ASSERT_EQ(doc->createNode(Variant(SHORT(NODE_ELEMENT)), Bstr(u"pm:Resource"), uri, resource.put()), S_OK);
    ASSERT_EQ(element(resource.get())->setAttribute(Bstr(u"name"), Variant(u"型枠工")), S_OK);
    // The reference node travels as an interface pointer inside a variant. select returns the
    // first Progress, the one with pos 10, so Resource lands in front of both.
    ASSERT_EQ(root->insertBefore(resource.get(),
                                 Variant(static_cast<IUnknown*>(select(root.get(), u"pm:Progress").get())), nullptr),
              S_OK);

    // The namespace is declared once, on the outermost element, although every pm: node was
    // created with its own URI. A line break follows each top-level node and none is added inside
    // the root.
    const std::u16string expected = u"<!--ＶＥＬＴＡ用のリソースデータをＸＭＬで表現しています。-->\n"
                                    u"<pm:dataRoot xmlns:pm=\"urn:velta:resource\"><pm:Resource name=\"型枠工\"/>"
                                    u"<pm:Progress pos=\"10\"/><pm:Progress pos=\"20\"/></pm:dataRoot>\n";
    EXPECT_EQ(xml_of(doc.get()), expected);

    // The prefix resolves in selections relative to the document element and from the top.
    auto p20 = select(root.get(), u"pm:Progress[@pos = 20]");
    ASSERT_TRUE(p20);
    EXPECT_EQ(attribute(p20.get(), u"pos"), u"20");
    EXPECT_TRUE(select(doc.get(), u"/pm:dataRoot/pm:Resource[@name='型枠工']"));
    EXPECT_FALSE(select(root.get(), u"pm:Progress[@pos = 30]"));
    IXMLDOMNodeListPtr resources;
    // The tag name is given with its prefix, as it is written in the document.
    ASSERT_EQ(doc->getElementsByTagName(Bstr(u"pm:Resource"), resources.put()), S_OK);
    EXPECT_EQ(length_of(resources.get()), 1);

    Bstr prefix, base, ns;
    ASSERT_EQ(p20->get_prefix(prefix.put()), S_OK);
    ASSERT_EQ(p20->get_baseName(base.put()), S_OK);
    ASSERT_EQ(p20->get_namespaceURI(ns.put()), S_OK);
    EXPECT_EQ(prefix.str(), u"pm");
    EXPECT_EQ(base.str(), u"Progress");
    EXPECT_EQ(ns.str(), uri.str());

    // Top-level children as the property page walks them; the text round-trips.
    IXMLDOMNodePtr first;
    ASSERT_EQ(doc->get_firstChild(first.put()), S_OK);
    EXPECT_EQ(name_of(first.get()), u"#comment");
    auto copy = parse(expected);
    EXPECT_EQ(xml_of(copy.get()), expected);

    // An element's own text declares the namespaces it uses, in the tree and out of it.
    EXPECT_EQ(xml_of(select(root.get(), u"pm:Resource").get()),
              u"<pm:Resource xmlns:pm=\"urn:velta:resource\" name=\"型枠工\"/>");
    // A removed element keeps its namespace declared when written on its own.
    IXMLDOMNodePtr removed;
    // The declaration stood on the root element. Once removed, the element has to write xmlns:pm
    // itself, or its text could not be parsed on its own.
    ASSERT_EQ(root->removeChild(p20.get(), removed.put()), S_OK);
    root = nullptr;
    doc = nullptr;
    EXPECT_EQ(xml_of(removed.get()), u"<pm:Progress xmlns:pm=\"urn:velta:resource\" pos=\"20\"/>");
}

TEST(XmlDom, NodeKindsAndNames)
{
    auto doc = parse(u"<r a=\"1\"><!--c--><?pi data?><![CDATA[<x>]]>t</r>");
    auto r = select(doc.get(), u"/r");
    // The name is fixed and starts with # for comments, CDATA and text, while elements, attributes
    // and processing instructions report their own. CDATA sections are asked for the text
    // interface, and text() counts them too: [1] is the CDATA section, [2] the plain t.
    struct Kind {
        const char16_t* query;
        DOMNodeType type;
        const char16_t* name;
        const char16_t* type_string;
        const IID* iid;
    } kinds[] = {
        {u"/r", NODE_ELEMENT, u"r", u"element", &IID_IXMLDOMElement},
        {u"/r/@a", NODE_ATTRIBUTE, u"a", u"attribute", &IID_IXMLDOMAttribute},
        {u"/r/comment()", NODE_COMMENT, u"#comment", u"comment", &IID_IXMLDOMComment},
        {u"/r/processing-instruction()", NODE_PROCESSING_INSTRUCTION, u"pi", u"processinginstruction",
         &IID_IXMLDOMProcessingInstruction},
        {u"/r/text()[1]", NODE_CDATA_SECTION, u"#cdata-section", u"cdatasection", &IID_IXMLDOMText},
        {u"/r/text()[2]", NODE_TEXT, u"#text", u"text", &IID_IXMLDOMText},
    };
    for (const auto& k : kinds) {
        SCOPED_TRACE(utf8(k.query));
        auto n = select(doc.get(), k.query);
        ASSERT_TRUE(n);
        DOMNodeType t = NODE_INVALID;
        ASSERT_EQ(n->get_nodeType(&t), S_OK);
        EXPECT_EQ(t, k.type);
        EXPECT_EQ(name_of(n.get()), k.name);
        Bstr ts;
        n->get_nodeTypeString(ts.put());
        EXPECT_EQ(ts.str(), k.type_string);
        platform::ComPtr<IUnknown> face;
        EXPECT_EQ(n->QueryInterface(*k.iid, face.put_void()), S_OK);
        // Only the interface of its own kind.
        EXPECT_EQ(
            n->QueryInterface(k.type == NODE_ELEMENT ? IID_IXMLDOMAttribute : IID_IXMLDOMElement, face.put_void()),
            E_NOINTERFACE);
    }
    // The text joins the CDATA content and the plain text but leaves out the comment and the
    // processing instruction.
    EXPECT_EQ(text_of(r.get()), u"<x>t");
    EXPECT_EQ(xml_of(r.get()), u"<r a=\"1\"><!--c--><?pi data?><![CDATA[<x>]]>t</r>");
}

TEST(XmlDom, AttributeMapAndNodeValues)
{
    // b stands before a on purpose, so that item 0 shows the map follows the order in the
    // document, not the alphabet.
    auto doc = parse(u"<r b=\"2\" a=\"1\"/>");
    auto r = select(doc.get(), u"/r");
    IXMLDOMNamedNodeMapPtr map;
    ASSERT_EQ(r->get_attributes(map.put()), S_OK);
    LONG n = 0;
    ASSERT_EQ(map->get_length(&n), S_OK);
    EXPECT_EQ(n, 2);
    IXMLDOMNodePtr a;
    ASSERT_EQ(map->get_item(0, a.put()), S_OK);
    EXPECT_EQ(name_of(a.get()), u"b");
    ASSERT_EQ(map->getNamedItem(Bstr(u"a"), a.put()), S_OK);
    // The node from the map is the element's own attribute, not a copy, so the new value is
    // visible through the element.
    ASSERT_EQ(a->put_nodeValue(Variant(u"9")), S_OK);
    EXPECT_EQ(attribute(r.get(), u"a"), u"9");
    IXMLDOMNodePtr removed;
    ASSERT_EQ(map->removeNamedItem(Bstr(u"b"), removed.put()), S_OK);
    EXPECT_EQ(text_of(removed.get()), u"2");
    // The same map object notices the removal, while the removed attribute still holds its value
    // "2".
    ASSERT_EQ(map->get_length(&n), S_OK);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(map->getNamedItem(Bstr(u"b"), a.put()), S_FALSE);

    Variant v;
    // Elements have no value of their own: reading gives S_FALSE with a null variant, and writing
    // is refused.
    EXPECT_EQ(r->get_nodeValue(v.put()), S_FALSE);
    EXPECT_EQ(v.vt(), VT_NULL);
    EXPECT_EQ(r->put_nodeValue(Variant(u"x")), E_FAIL);
}

TEST(XmlDom, XmlPrefixedAttributesSurviveTheLoad)
{
    // The xml prefix is reserved and needs no declaration. With xml:space set to preserve, the
    // single blank stays in the tree, though a default load would drop it.
    auto doc = parse(u"<r xml:lang=\"ja\" xml:space=\"preserve\"> </r>");
    auto r = select(doc.get(), u"/r");
    EXPECT_EQ(attribute(r.get(), u"xml:lang"), u"ja");
    EXPECT_EQ(xml_of(r.get()), u"<r xml:lang=\"ja\" xml:space=\"preserve\"> </r>");
    ASSERT_EQ(element(r.get())->setAttribute(Bstr(u"xml:lang"), Variant(u"en")), S_OK);
    // The blank became a text node during the load, so taking the attribute away afterwards does
    // not remove it.
    ASSERT_EQ(element(r.get())->removeAttribute(Bstr(u"xml:space")), S_OK);
    EXPECT_EQ(xml_of(doc.get()), u"<r xml:lang=\"en\"> </r>\n");
}

TEST(XmlDom, CloneNode)
{
    auto doc = parse(u"<r><a k=\"v\"><b/></a></r>");
    auto a = select(doc.get(), u"/r/a");
    IXMLDOMNodePtr deep, shallow;
    // Both copies start without a parent. The deep one takes the child b along; the shallow one
    // keeps the attribute but no children.
    ASSERT_EQ(a->cloneNode(VARIANT_TRUE, deep.put()), S_OK);
    ASSERT_EQ(a->cloneNode(VARIANT_FALSE, shallow.put()), S_OK);
    EXPECT_EQ(xml_of(deep.get()), u"<a k=\"v\"><b/></a>");
    EXPECT_EQ(xml_of(shallow.get()), u"<a k=\"v\"/>");
    EXPECT_FALSE(platform::same_object(deep.get(), a.get()));
    ASSERT_EQ(select(doc.get(), u"/r")->appendChild(deep.get(), nullptr), S_OK);
    IXMLDOMNodeListPtr list;
    ASSERT_EQ(doc->selectNodes(Bstr(u"//b"), list.put()), S_OK);
    // One b is the original and the other came in with the deep copy appended above.
    EXPECT_EQ(length_of(list.get()), 2);
}

struct DateCase {
    const char16_t* text;
    bool ok;
    // Days since 1899-12-30, with the time of day as the fraction. Before that day the fraction
    // still counts forward: -1.25 is one day earlier at 06:00, not 18:00 two days earlier.
    double date;
};

TEST(XmlDom, DateTimeTypedValues)
{
    // 12:30:15 is 45015 seconds, or about 0.521 of a day. Fractions of a second and the zone are
    // read but change nothing: +09:00 gives the same 45371.0 as no zone. Outer blanks are
    // accepted; a day missing from the calendar, hour 24, absent dashes, a one-digit month and the
    // year 99 are refused.
    const DateCase cases[] = {
        {u"2024-03-20T00:00:00", true, 45371.0},
        {u"2021-07-23", true, 44400.0},
        {u"2024-03-20T12:30:15", true, 45371.0 + (12 * 3600 + 30 * 60 + 15) / 86400.0},
        {u"2024-03-20T06:00", true, 45371.25},
        {u"2024-03-20T00:00:00.250Z", true, 45371.0},
        {u"2024-03-20T00:00:00+09:00", true, 45371.0},
        {u"1899-12-30T06:00:00", true, 0.25},
        {u"1899-12-29T06:00:00", true, -1.25},
        {u" 2024-02-29 ", true, 45351.0},
        {u"2023-02-29", false, 0},
        {u"2024-03-20T24:00:00", false, 0},
        {u"20240320", false, 0},
        {u"2024-3-20", false, 0},
        {u"", false, 0},
        {u"0099-12-31", false, 0},
    };
    auto doc = parse(u"<r/>");
    auto r = element(select(doc.get(), u"/r").get());
    for (const auto& c : cases) {
        SCOPED_TRACE(utf8(c.text));
        ASSERT_EQ(r->setAttribute(Bstr(u"date"), Variant(c.text)), S_OK);
        IXMLDOMAttributePtr attr;
        ASSERT_EQ(r->getAttributeNode(Bstr(u"date"), attr.put()), S_OK);
        // Setting the type does not check the value, so it succeeds for the bad rows too. The
        // failure appears when the typed value is read.
        ASSERT_EQ(attr->put_dataType(Bstr(u"dateTime")), S_OK);
        Variant v;
        const HRESULT hr = attr->get_nodeTypedValue(v.put());
        if (!c.ok) {
            EXPECT_TRUE(FAILED(hr));
            continue;
        }
        ASSERT_EQ(hr, S_OK);
        ASSERT_EQ(v.vt(), VT_DATE);
        // The tolerance is under a tenth of a millisecond, so an error of one second, about
        // 0.0000116 of a day, would be caught.
        EXPECT_NEAR(v.get().date, c.date, 1e-9);
    }

    // The reverse: a DATE written as ISO text, rounded to the second.
    IXMLDOMNodePtr when = select(doc.get(), u"/r");
    ASSERT_EQ(when->put_dataType(Bstr(u"dateTime")), S_OK);
    Variant type;
    ASSERT_EQ(when->get_dataType(type.put()), S_OK);
    EXPECT_EQ(type.as_string(), u"dateTime");
    // The extra 0.4 second is below half a second and rounds down to 12:00:00.
    ASSERT_EQ(when->put_nodeTypedValue(Variant::from_date(45371.5 + 0.4 / 86400)), S_OK);
    EXPECT_EQ(text_of(when.get()), u"2024-03-20T12:00:00");
    // The counterpart of the -1.25 row above: one whole day back, then a quarter of a day forward
    // to 06:00.
    ASSERT_EQ(when->put_nodeTypedValue(Variant::from_date(-1.25)), S_OK);
    EXPECT_EQ(text_of(when.get()), u"1899-12-29T06:00:00");
    ASSERT_EQ(when->put_dataType(Bstr(u"date")), S_OK);
    // The date type writes the day alone, so the 0.75, which is 18:00, is left out.
    ASSERT_EQ(when->put_nodeTypedValue(Variant::from_date(45371.75)), S_OK);
    EXPECT_EQ(text_of(when.get()), u"2024-03-20");

    EXPECT_EQ(when->put_dataType(Bstr(u"no.such.type")), E_FAIL);
    ASSERT_EQ(when->put_dataType(Bstr(u"")), S_OK);
    // With no type set any more, the query answers S_FALSE and a null variant, and the typed value
    // below falls back to a plain string.
    EXPECT_EQ(when->get_dataType(type.put()), S_FALSE);
    EXPECT_EQ(type.vt(), VT_NULL);
    Variant plain;
    ASSERT_EQ(when->get_nodeTypedValue(plain.put()), S_OK);
    EXPECT_EQ(plain.vt(), VT_BSTR);
}

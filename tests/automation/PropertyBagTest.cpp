/*
 * Tests the property bags a control saves into: MemoryPropertyBag for name lookup and entry order,
 * and FilePropertyBag for writing entries to a text file and reading them back. A file bag is
 * filled with write, written to disk with save, and read back with load. The tests check exact
 * round trips of each Variant type, hand-written files with comments and mixed line endings,
 * errors that leave both the bag and the file unchanged, and a TestWidget saving and loading
 * through a file.
 */
#include "TestWidget.h"

#include "automation/AutomationError.h"
#include "automation/PropertyBag.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace platform::automation;

namespace {

// Returns an empty array when the file cannot be opened, so a missing file compares equal only to
// empty bytes.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Truncate makes each call replace the whole file, which the loop of bad inputs needs because it
// reuses one path. ASSERT_TRUE returns only from this void helper, so the calling test keeps
// running after a failed open, with the failure recorded.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

} // namespace

TEST(PropertyBagTest, NamesWithoutCaseAndEntriesInTheOrderFirstWritten)
{
    MemoryPropertyBag bag;
    bag.write("UserAgent", Variant("a"));
    bag.write("ChunkSize", Variant(std::int32_t(1)));
    // Writing under another case replaces the value but keeps the spelling and position of the
    // first write, so the bag still holds two entries and UserAgent comes first.
    bag.write("USERAGENT", Variant("b"));
    EXPECT_EQ(bag.read("useragent"), Variant("b"));
    // The second argument is a fallback, returned only when the name is absent. A one-argument
    // read of an absent name gives an empty optional instead.
    EXPECT_EQ(bag.read("chunksize", Variant(std::int32_t(9))), Variant(std::int32_t(1)));
    EXPECT_EQ(bag.read("Missing", Variant(std::int32_t(9))), Variant(std::int32_t(9)));
    EXPECT_FALSE(bag.read("Missing").has_value());
    ASSERT_EQ(bag.entries().size(), 2);
    EXPECT_EQ(bag.entries()[0].first, QStringLiteral("UserAgent"));
    EXPECT_TRUE(bag.remove("CHUNKSIZE"));
    EXPECT_FALSE(bag.contains("ChunkSize"));
}

TEST(PropertyBagTest, AFileBagRoundTripsEveryTypeExactly)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("state.bag");
    FilePropertyBag bag(path);
    // Has one entry per Variant kind: the most negative 16- and 32-bit values, text with outer
    // blanks, quotes, backslashes, an equals sign and a newline, non-ASCII text, empty text, and
    // both the empty Variant and Variant::nothing(), which must stay distinct after loading.
    const QList<QPair<QString, Variant>> entries {
        { "Empty", Variant() },
        { "Yes", Variant(true) },
        { "No", Variant(false) },
        { "Short", Variant(std::int16_t(-32768)) },
        { "Long", Variant(std::int32_t(-2147483647 - 1)) },
        { "Text", Variant("  blanks, \"quotes\", \\, = and\nlines  ") },
        { "Unicode", Variant(QStringLiteral("Grüße")) },
        { "NoText", Variant("") },
        { "Nobody", Variant::nothing() },
    };
    for (const auto &[name, value] : entries)
        bag.write(name, value);
    bag.save();

    FilePropertyBag loaded(path);
    EXPECT_TRUE(loaded.load());
    EXPECT_EQ(loaded.entries(), entries);
    // The lookup ignores case, and the 16-bit type survives the file instead of widening to 32
    // bits.
    EXPECT_EQ(loaded.read("short")->type(), Variant::Type::Int16);
    // Saving what was loaded writes the same bytes.
    const QByteArray first = readFile(path);
    loaded.save();
    EXPECT_EQ(readFile(path), first);
}

TEST(PropertyBagTest, AHandWrittenFileReadsWithLowerCaseNamesAndComments)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("hand.bag");
    // Lines starting with an apostrophe or a hash are comments, blank lines are skipped, CRLF and
    // LF endings mix, blanks surround names and values, and True is a boolean.
    writeFile(path,
        "' saved by hand\n\n# another comment\r\nchunksize = 2\r\nraiseerrorevent=True\n  fileurl =  "
        "\"http://h/\"  \n");
    FilePropertyBag bag(path);
    ASSERT_TRUE(bag.load());
    // Lower-case names in the file are found under their mixed-case spellings. The quotes around
    // the URL are removed along with the blanks outside them.
    EXPECT_EQ(bag.read("ChunkSize"), Variant(std::int32_t(2)));
    EXPECT_EQ(bag.read("RaiseErrorEvent"), Variant(true));
    EXPECT_EQ(bag.read("FileURL"), Variant("http://h/"));
}

TEST(PropertyBagTest, BadFilesFailClearlyAndLoseNothing)
{
    QTemporaryDir dir;
    FilePropertyBag missing(dir.filePath("none.bag"));
    missing.write("Kept", Variant(std::int32_t(1)));
    // A missing file empties the bag and returns false instead of throwing, unlike a malformed
    // file.
    EXPECT_FALSE(missing.load()) << "a missing file is a fresh state";
    EXPECT_TRUE(missing.entries().isEmpty());

    // Covers four malformed files: a line with no equals sign, one with no name, an unclosed
    // quote, and a number with trailing letters on the second line after a valid first line, so a
    // partly read file must add nothing.
    for (const QByteArray &bad : { QByteArray("Name 5\n"), QByteArray("= 5\n"), QByteArray("Name = \"open\n"),
             QByteArray("A = 1\nB = 12x\n") }) {
        const QString path = dir.filePath("bad.bag");
        writeFile(path, bad);
        FilePropertyBag bag(path);
        bag.write("Kept", Variant(std::int32_t(1)));
        // Loading must throw TypeMismatch with a description that names the file and a line. The
        // entry written before load must still be there afterwards.
        try {
            bag.load();
            ADD_FAILURE() << "loaded " << bad.constData();
        } catch (const AutomationError &error) {
            EXPECT_EQ(error.number(), errors::TypeMismatch);
            EXPECT_TRUE(error.description().contains(path)) << error.description().toStdString();
            EXPECT_TRUE(error.description().contains(QStringLiteral("Line ")))
                << error.description().toStdString();
        }
        EXPECT_EQ(bag.read("Kept"), Variant(std::int32_t(1))) << "the bag stays as it was";
        EXPECT_EQ(readFile(path), bad) << "the file stays as it was";
    }

    // An object cannot be saved; the file on disk stays whole.
    const QString path = dir.filePath("objects.bag");
    writeFile(path, "Old = 1\n");
    FilePropertyBag objects(path);
    // A widget object cannot be written as text, so save throws and the earlier file content must
    // remain.
    objects.write("Self", Variant(std::shared_ptr<Unknown>(std::make_shared<TestWidget>())));
    EXPECT_THROW(objects.save(), AutomationError);
    EXPECT_EQ(readFile(path), QByteArray("Old = 1\n"));

    // Saving into a folder that does not exist reports PathFileAccessError rather than a type
    // error.
    FilePropertyBag unwritable(dir.filePath("no/such/folder/x.bag"));
    unwritable.write("A", Variant(std::int32_t(1)));
    try {
        unwritable.save();
        ADD_FAILURE() << "saved into a missing folder";
    } catch (const AutomationError &error) {
        EXPECT_EQ(error.number(), errors::PathFileAccessError);
    }
}

TEST(PropertyBagTest, AControlSavesAndLoadsThroughAFileBag)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("widget.bag");
    {
        TestWidget widget;
        widget.initNew();
        widget.put(u"Title", Variant("Saved"));
        widget.put(u"Small", Variant(std::int16_t(-3)));
        widget.put(u"Flag", Variant(true));
        widget.put(u"Mode", Variant(std::int32_t(2)));
        FilePropertyBag bag(path);
        widget.save(bag);
        bag.save();
    }
    // Title is written only because it differs from untitled, and Count is written as 0 though
    // never put. The Int16 gets a trailing percent sign, the boolean is written as True, and the
    // lines follow the order of TestWidget::save.
    EXPECT_EQ(
        readFile(path), QByteArray("Title = \"Saved\"\nCount = 0\nSmall = -3%\nFlag = True\nMode = 2\n"));
    FilePropertyBag bag(path);
    ASSERT_TRUE(bag.load());
    TestWidget widget;
    widget.load(bag);
    EXPECT_EQ(widget.get(u"Title"), Variant("Saved"));
    EXPECT_EQ(widget.get(u"Small"), Variant(std::int16_t(-3)));
    EXPECT_EQ(widget.get(u"Flag"), Variant(true));
    EXPECT_EQ(widget.get(u"Mode"), Variant(std::int32_t(2)));
}

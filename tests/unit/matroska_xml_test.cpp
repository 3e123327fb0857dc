// The chapters, tags and cue points read for their plain forms: a master the
// file holds whole, one cut by the end of the file or broken, one it lacks.
#include <gtest/gtest.h>

#include <string>

#include "core/generated/element_ids.h"
#include "export/matroska_xml.h"
#include "export/track_times.h"
#include "support/save_helpers.h"

namespace quillon::test {
namespace {

ByteVec Atom(uint64_t uid, uint64_t startNs, const std::string& name) {
    return Master(kChapterAtom, {Uint(kChapterUID, uid), Uint(kChapterTimeStart, startNs),
                                 Master(kChapterDisplay, {Str(kChapString, name), Str(kChapLanguage, "eng")})});
}

ByteVec ChaptersOf(std::initializer_list<ByteVec> atoms) {
    return Master(kChapters, {MasterOf(kEditionEntry, std::vector<ByteVec>(atoms))});
}

ByteVec Film(const std::vector<ByteVec>& level1) {
    std::vector<ByteVec> children = {InfoMaster({}), Master(kTracks, {TrackEntry(1, 2, "A_AC3")})};
    children.insert(children.end(), level1.begin(), level1.end());
    return MatroskaFile(children);
}

struct Read {
    std::optional<EbmlNode> node;
    MasterReading how = MasterReading::Whole;
};

Read ReadOf(const ByteVec& bytes, uint32_t id) {
    OpenedForSave opened(bytes);
    Read r;
    r.node = ReadLevel1Master(opened.doc, id, &r.how);
    return r;
}

TEST(Level1Master, ADamagedMasterGivesWhatTheScanFoundWholeAndSaysSo) {
    const ByteVec two = ChaptersOf({Atom(1, 0, "Opening"), Atom(2, 90'000'000'000, "The long night")});
    ByteVec cut = Film({two});
    cut.resize(cut.size() - 12);  // into the second chapter's name, as a download cut short leaves it

    ByteVec badCrc = Master(kTags, {Binary(kCRC32, {1, 2, 3, 4}),
                                    Master(kTag, {Master(kSimpleTag, {Str(kTagName, "TITLE"), Str(kTagString, "A")})})});
    const ByteVec goodTags = Master(kTags, {Master(kTag, {Master(kSimpleTag, {Str(kTagName, "TITLE"), Str(kTagString, "B")})})});

    const struct {
        const char* what;
        ByteVec file;
        uint32_t id;
        MasterReading how;
        const char* ogm;  // for chapters; for tags, a piece the XML holds
    } cases[] = {
        {"whole", Film({two}), kChapters, MasterReading::Whole,
         "CHAPTER01=00:00:00.000\nCHAPTER01NAME=Opening\nCHAPTER02=00:01:30.000\nCHAPTER02NAME=The long night\n"},
        {"cut by the end of the file", cut, kChapters, MasterReading::Salvaged,
         "CHAPTER01=00:00:00.000\nCHAPTER01NAME=Opening\nCHAPTER02=00:01:30.000\nCHAPTER02NAME=\n"},
        {"none", Film({}), kChapters, MasterReading::Missing, ""},
        {"a broken one before a whole one", Film({badCrc, goodTags}), kTags, MasterReading::Whole, "<String>B</String>"},
        {"only a broken one", Film({badCrc}), kTags, MasterReading::Salvaged, "<String>A</String>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Read r = ReadOf(c.file, c.id);
        EXPECT_EQ(r.how, c.how);
        if (c.how == MasterReading::Missing) {
            EXPECT_FALSE(r.node);
            continue;
        }
        ASSERT_TRUE(r.node);
        if (c.id == kChapters) {
            EXPECT_EQ(ChaptersOgm(*r.node), c.ogm);
            EXPECT_NE(ChaptersXml(*r.node).find("<ChapterUID>2</ChapterUID>"), std::string::npos);
        } else {
            EXPECT_NE(TagsXml(*r.node).find(c.ogm), std::string::npos) << TagsXml(*r.node);
        }
    }
}

TEST(Level1Master, CutCuesGiveTheirWholeCuePointsAndSaySo) {
    const auto point = [](uint64_t time, uint64_t cluster) {
        return Master(kCuePoint, {Uint(kCueTime, time), Master(kCueTrackPositions, {Uint(kCueTrack, 1), Uint(kCueClusterPosition, cluster)})});
    };
    ByteVec file = Film({Master(kCues, {point(0, 100), point(2000, 200), point(4000, 300)})});
    file.resize(file.size() - 2);  // the last point's position cut
    OpenedForSave opened(file);
    MasterReading how = MasterReading::Whole;
    const std::optional<std::string> text = CuesText(opened.doc, 1, &how);
    ASSERT_TRUE(text);
    EXPECT_EQ(how, MasterReading::Salvaged);
    EXPECT_NE(text->find("timestamp=00:00:02.000000000"), std::string::npos) << *text;
    EXPECT_EQ(text->find("timestamp=00:00:04"), std::string::npos) << *text;  // no position, no point
}

}  // namespace
}  // namespace quillon::test

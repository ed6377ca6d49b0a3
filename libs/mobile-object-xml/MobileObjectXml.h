#pragma once

// The mobile-object XML: the text form of the tracked people of a frame
// sequence. A file is the root start line "<Drasmund>", one MobFrame element
// per frame (a Mobile element per actor) and the root end line "</Drasmund>".
//
// The frame text is written directly, byte for byte, in a fixed layout that
// the databases and replays of the monitoring programs rely on: attribute
// order, number formats, one tag a line and the blank after "</Track>".
// It is read back through a DOM document, from the few attributes listed
// with readFrame().
//
// This code knows nothing of the platform's data types: the process turns
// actors into WrittenMobile records and ReadMobile records into actors.

#include <QDomElement>
#include <QString>

#include <string>
#include <unordered_map>
#include <vector>

class QByteArray;
class QDomDocument;

namespace MobileObjectXml {

extern const char* const RootStartLine; // "<Drasmund>\n"
extern const char* const RootEndLine;   // "</Drasmund>\n"

// The frame/time stamp as the format writes it.
struct Stamp
{
    unsigned int year = 0;
    unsigned int month = 0;
    unsigned int day = 0;
    unsigned int hour = 0;
    unsigned int minute = 0;
    unsigned int second = 0;
    unsigned int millisecond = 0;
    unsigned int frameNumber = 0;
};

// What the writer takes from one actor.
struct WrittenMobile
{
    unsigned int id = 0;
    std::string type;
    int x = 0, y = 0, width = 0, height = 0; // image box, pixels
    float px = 0, py = 0, pz = 0;             // current 3-D position
    float x1 = 0, y1 = 0, z1 = 0;             // first corner of the 3-D box
    float x2 = 0, y2 = 0, z2 = 0;             // opposite corner
};

// What the reader rebuilds from one Mobile element.
struct ReadMobile
{
    int id = 0;
    std::string type;
    int x = 0, y = 0, width = 0, height = 0; // image box
    float px = 0, py = 0, pz = 0;             // position, also the first box corner
    float w3D = 0, l3D = 0, h3D = 0;          // extents along x, y and z
};

// The text of one frame: the MobFrame start tag (closed at once when there
// is no mobile), then a 16-line Mobile block per entry, then "</MobFrame>".
std::string frameText(const std::vector<WrittenMobile>& mobiles, const Stamp& stamp);

// The Mobile elements of every MobFrame whose frameID equals `frameNumber`,
// in document order. The root's children are walked, and so are a frame's
// children; comments, text and other nodes that are not elements between
// them are passed over. Inside a Mobile the blob is its last child, the
// camera views the blob's first child, Info2D their first child and Info3D
// their next sibling. Missing elements or attributes and texts that are not
// numbers read as 0, an absent type as "PERSON_DEFAULT".
std::vector<ReadMobile> readFrame(const QDomDocument& document, unsigned int frameNumber);

// The MobFrame elements of a document by frame number, found in one walk of
// the document, so that reading a frame does not walk the others: a replay
// of F frames costs F frame reads, not F x F element visits. Reads what
// readFrame() reads. The index shares the document's nodes; the document
// must not be changed while the index is used.
class FrameIndex
{
public:
    FrameIndex() = default;
    explicit FrameIndex(const QDomDocument& document);

    std::vector<ReadMobile> read(unsigned int frameNumber) const;

private:
    std::unordered_map<unsigned int, std::vector<QDomElement> > m_frames;
};

// Parses `text` into `document`. A file cut short (a run that ended without
// writing the root end line) keeps what was read up to the cut, so its
// frames can still be read; the result is then false and `error` (when
// given) says where the parse stopped. A text nested deeper than any
// mobile-object file (vyrNestingDepth::maxDepth) is refused unparsed: false,
// an empty document.
bool parse(const QByteArray& text, QDomDocument& document, QString* error = nullptr);

} // namespace MobileObjectXml

// The shape shared by the twenty-two operator plug-ins: identity, plug-in
// export and the answer to operands of a wrong kind.

#include "OperatorTestSupport.h"

#include <QObject>
#include <QPluginLoader>

#include <cstring>

using namespace OperatorTest;

namespace {

// What one plug-in library must report about itself. The keyword is the name the rules use and
// cannot be derived from the file or class name, so all three are written out.
struct Identity
{
    char const* file;
    char const* className;
    char const* keyword;
    // True for the relations between two intervals: overlap, justBefore, farBefore, before, and,
    // meet. The two duration operators also take intervals but give a number, and are false here.
    bool temporal;
    int arity; // 0 where the plug-in leaves it unset
};

// A new operator plug-in needs a row here, since the test walks this table and not the folder; a
// library without a row goes unchecked.
Identity const identities[] = {
    {"libkivOpInProba.so", "CSInProbaPlugin", "inProba", false, 0},
    {"libkivOpInP.so", "CSInPPlugin", "inP", false, 0},
    {"libkivOpInf.so", "CSInfPlugin", "<", false, 0},
    {"libkivOpInfEqual.so", "CSInfEqualPlugin", "<=", false, 0},
    {"libkivOpSupEqual.so", "CSSupEqualPlugin", ">=", false, 0},
    {"libkivOpSup.so", "CSSupPlugin", ">", false, 0},
    {"libkivOpEqual.so", "CSEqualPlugin", "=", false, 2},
    {"libkivOpDiff.so", "CSDiffPlugin", "!=", false, 0},
    {"libkivOpIn.so", "CSInPlugin", "in", false, 0},
    {"libkivOpDisplacement.so", "CSDisplacementPlugin", "displacement", false, 0},
    {"libkivOpDurationBetween.so", "CSDurationBetweenPlugin", "duration_between", false, 0},
    {"libkivOpDistance.so", "CSDistancePlugin", "distance", false, 0},
    {"libkivOpOverlap.so", "CSOverlapPlugin", "overlap", true, 0},
    {"libkivOpJustBefore.so", "CSJustBeforePlugin", "justBefore", true, 0},
    {"libkivOpFarBefore.so", "CSFarBeforePlugin", "farBefore", true, 0},
    {"libkivOpBefore.so", "CSBeforePlugin", "before", true, 0},
    {"libkivOpDuration.so", "CSDurationPlugin", "duration", false, 0},
    {"libkivOpTransfertPosture.so", "CSTransfertPosturePlugin", "NumberTransfertPosture", false, 0},
    {"libkivOpAnd.so", "CSAndPlugin", "and", true, 2},
    {"libkivOpMeet.so", "CSMeetPlugin", "meet", true, 2},
    {"libkivOpDurationPosture.so", "CSDurationPosturePlugin", "DurationLastPosture", false, 0},
    {"libkivOpNot.so", "CSNotPlugin", "!", false, 0},
};

} // namespace

TEST(OperatorFrame, EveryPluginIsItsOperatorUnderItsKeyword)
{
    for (Identity const& id : identities) {
        SCOPED_TRACE(id.file);
        QString const path = QString(VYR_OPERATOR_DIR) + "/" + id.file;
        // The loader is a temporary, yet root stays valid afterwards: destroying a QPluginLoader
        // does not unload its library, only an explicit unload() does. A library that cannot be
        // loaded gives null, which ends the test at the next line.
        QObject* root = QPluginLoader(path).instance();
        ASSERT_NE(root, nullptr);
        // One instance per library, whoever asks.
        EXPECT_EQ(QPluginLoader(path).instance(), root);

        EXPECT_STREQ(root->metaObject()->className(), id.className);
        // qt_metacast returns the object itself for its own class name, null for a null name, and
        // the interface part for the interface's name or identifier.
        EXPECT_EQ(root->qt_metacast(id.className), root);
        EXPECT_EQ(root->qt_metacast(nullptr), nullptr);
        // The identifier has to match the interface declaration letter for letter, version
        // included; otherwise the cast gives null and the plug-in could not be used through the
        // interface.
        void* byIdentifier = root->qt_metacast("orvek.quvar.kiv.CSOperatorInterfaceAbstract/1.0");
        ASSERT_NE(byIdentifier, nullptr);
        EXPECT_EQ(root->qt_metacast("CSOperatorInterfaceAbstract"), byIdentifier);

        // Only the pointer obtained through the interface name may be cast from void*. The
        // interface part can lie at another address than the QObject part, so casting root by way
        // of void* could point into the wrong place.
        auto* op = static_cast<CSOperatorInterfaceAbstract*>(byIdentifier);
        EXPECT_EQ(op->m_name, id.keyword);
        EXPECT_EQ(op->m_temporal, id.temporal);
        EXPECT_EQ(op->m_arity, id.arity);
        // Signatures and rewritings come from the operator description file and not from the
        // plug-in. As each library has one shared instance, these two checks hold only while no
        // description has been read into it.
        EXPECT_TRUE(op->m_signatures.empty());
        EXPECT_TRUE(op->m_rewritings.empty());
        // The loader of the engine filed this very object under its keyword.
        EXPECT_EQ(find(id.keyword), op);
    }
}

TEST(OperatorFrame, WrongOperandKindsGiveTheMessageAndAFalseBool)
{
    struct Case
    {
        char const* keyword;
        // May hold fewer operands than the operator needs, or an empty pointer. Both appear as
        // "none" in the message.
        Values arguments;
        // Compared as a whole, including the line break at the end, so a second message or any
        // extra text fails the case.
        char const* message;
    };
    Value const p = point(0, 0, 0);
    Value const z = zone({{0, 0}, {10, 0}, {10, 10}});
    Value const i = interval(0, 10);
    // The name in the message is not always the keyword: inProba reports itself as "in", and
    // justBefore and farBefore as "before". duration_between also puts "and" between the two
    // kinds. An interval without an end stamp is refused by duration although its kind is right,
    // which is why that message names INTERVAL.
    Case const cases[] = {
        {"<", {stringValue("a"), intValue(1)}, "Error operator < does not exist for STRING INT\n"},
        {"<=", {intValue(1), boolValue(true)}, "Error operator <= does not exist for INT BOOL\n"},
        {">=", {p, doubleValue(1)}, "Error operator >= does not exist for 3DDPOINT DOUBLE\n"},
        {">", {i, i}, "Error operator > does not exist for INTERVAL INTERVAL\n"},
        {"=", {stringValue("3"), intValue(3)}, "Error operator = does not exist for STRING INT\n"},
        {"!=", {boolValue(true), intValue(1)}, "Error operator != does not exist for BOOL INT\n"},
        {"in", {intValue(1), z}, "Error operator in does not exist for INT 3DDPOINTS\n"},
        {"inProba", {p, p}, "Error operator in does not exist for 3DDPOINT 3DDPOINT\n"},
        {"distance", {p, intValue(1)}, "Error operator distance does not exist for 3DDPOINT INT\n"},
        {"overlap", {i, p}, "Error operator overlap does not exist for INTERVAL 3DDPOINT\n"},
        {"justBefore", {i, doubleValue(1)}, "Error operator before does not exist for INTERVAL DOUBLE\n"},
        {"farBefore", {i, doubleValue(1)}, "Error operator before does not exist for INTERVAL DOUBLE\n"},
        {"before", {i, doubleValue(1)}, "Error operator before does not exist for INTERVAL DOUBLE\n"},
        {"duration_between", {i, doubleValue(1)},
         "Error operator duration_between does not exist for INTERVAL and DOUBLE\n"},
        {"displacement", {intValue(1)}, "Error operator displacement does not exist for INT\n"},
        {"duration", {doubleValue(1)}, "Error operator duration does not exist for DOUBLE\n"},
        {"!", {intValue(1)}, "Error operator ! does not exist for INT\n"},
        // Operators that would otherwise read an operand as something it
        // is not report it in the same form.
        {"and", {i, intValue(1)}, "Error operator and does not exist for INTERVAL INT\n"},
        {"meet", {doubleValue(1), i}, "Error operator meet does not exist for DOUBLE INTERVAL\n"},
        {"NumberTransfertPosture", {stringValue("x")},
         "Error operator NumberTransfertPosture does not exist for STRING\n"},
        {"DurationLastPosture", {doubleValue(1)}, "Error operator DurationLastPosture does not exist for DOUBLE\n"},
        // Missing operands and empty pointers are never read.
        {"distance", {p}, "Error operator distance does not exist for 3DDPOINT none\n"},
        {"!", {}, "Error operator ! does not exist for none\n"},
        {"before", {i, Value()}, "Error operator before does not exist for INTERVAL none\n"},
        {"duration", {interval(stamp(0), nullptr)}, "Error operator duration does not exist for INTERVAL\n"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.keyword);
        Outcome const outcome = run(c.keyword, c.arguments);
        EXPECT_EQ(outcome.err, c.message);
        // The caller still gets a value after an error, a BOOL that is false, so a rule using the
        // operator does not have to handle an empty pointer in this case.
        EXPECT_TRUE(isFalseBool(outcome.value));
    }
}

TEST(OperatorFrame, OperandsAreNotChanged)
{
    // The point carries both a history and a confidence other than 1.0, so that a compute that
    // trimmed the history or reset the confidence in place would show. Operands are shared
    // pointers, and such a change would reach every other holder.
    Value const a = withHistory(point(0, 0, 0), {point(3, 4, 100)});
    a->m_confidence = 0.4;
    Outcome const outcome = run("displacement", {a});
    ASSERT_TRUE(outcome.value);
    EXPECT_EQ(a->m_confidence, 0.4);
    EXPECT_EQ(a->h_value.size(), 1u);
    EXPECT_EQ(static_cast<CS3DDPoint&>(*a).m_x, 0.0);
    // Compares addresses: the result must be a new object and not the operand handed back.
    EXPECT_NE(outcome.value, a);
}

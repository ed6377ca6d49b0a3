/*
 * Builds the table of constraint operators in two stages. Plug-ins are loaded first and entered
 * under their keyword; then a description file is read, its lines are gathered into blocks, and
 * each block is parsed into a signature and an accessor list for the operator it names. The order
 * matters, because a block whose keyword is not yet in the table is dropped with a warning. The
 * table is passed to CConstraint at the end of the second stage, so operators loaded after that
 * need another pass to get there.
 */
#include "CSOperatorLoader.h"

#include "CConstraint.h"
#include "CParserTool.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QLibrary>
#include <QPluginLoader>
#include <QStringList>

#include <fstream>
#include <iostream>
#include <memory>

namespace {

void reportSkipped(QString const& path, std::string const& reason)
{
    std::cerr << "Operator plug-in " << QFile::encodeName(path).constData() << " skipped: " << reason
              << std::endl;
}

// Position of the ")" that closes the "(" at open, or npos.
std::string::size_type matchingClose(std::string const& text, std::string::size_type open)
{
    // Depth counting passes over inner pairs: for "(a(b))" with open at 0 the depth goes 1, 2, 1,
    // 0 and the result is 5. The character at open has to be a "(".
    int depth = 0;
    for (std::string::size_type i = open; i < text.size(); ++i) {
        if (text[i] == '(')
            ++depth;
        else if (text[i] == ')' && --depth == 0)
            return i;
    }
    return std::string::npos;
}

// Calls item(first, second) for every "(first <separator> second)" inside
// the group that opens at the first "(" from position from; returns the
// position after the group (npos when there is no group).
template <class Item>
std::string::size_type readGroup(std::string const& text, std::string::size_type from, char separator,
                                 Item item)
{
    // With ':' as separator, "((a:X)(b:Y))" gives item("a", "X") and item("b", "Y"), and the
    // result is 12, one past the closing ")" at 11.
    std::string::size_type const open = text.find('(', from);
    if (open == std::string::npos)
        return std::string::npos;
    std::string::size_type close = matchingClose(text, open);
    // A group that is never closed runs to the end of the text, and text.size() is returned, so
    // the caller sees that nothing follows.
    if (close == std::string::npos)
        close = text.size();
    std::string::size_type pos = open + 1;
    while (true) {
        std::string::size_type const start = text.find('(', pos);
        // A "(" beyond close belongs to the next group and is left for a later call.
        if (start == std::string::npos || start >= close)
            break;
        std::string::size_type const middle = text.find(separator, start);
        if (middle == std::string::npos || middle >= close)
            break;
        std::string::size_type const end = text.find(')', middle);
        if (end == std::string::npos || end > close)
            break;
        item(withoutCharacters(text.substr(start + 1, middle - start - 1), " "),
             withoutCharacters(text.substr(middle + 1, end - middle - 1), " "));
        pos = end + 1;
    }
    return close == text.size() ? close : close + 1;
}

// The accessors handed to operators: they stay valid until the process ends
// (the operators only point at them), and are released then.
std::vector<std::unique_ptr<CSAccessorAgent>>& describedAccessors()
{
    static std::vector<std::unique_ptr<CSAccessorAgent>> accessors;
    return accessors;
}

} // namespace

void CSOperatorLoader::loadOperators(std::string const& directory, Operators& operators, bool debug)
{
    // An empty name would be the working directory: load nothing instead.
    if (directory.empty()) {
        std::cerr << "No operator plug-in directory given: no operator loaded" << std::endl;
        return;
    }
    QDir dir(QFile::decodeName(directory.c_str()));
    if (!dir.exists()) {
        std::cerr << "Operator plug-in directory " << directory << " does not exist" << std::endl;
        return;
    }
    // Files only (no folders, no hidden files), in name order: the order
    // decides which of two operators with one keyword is kept.
    QStringList names = dir.entryList(QDir::Files, QDir::NoSort);
    // Case-sensitive order does not depend on the file system or the locale: "B.so" comes before
    // "a.so".
    names.sort(Qt::CaseSensitive);

    for (QString const& name : names) {
        QString const path = dir.absoluteFilePath(name);
        // Judged by the file name's suffix alone; the content is checked by the metadata steps
        // below.
        if (!QLibrary::isLibrary(path)) {
            reportSkipped(path, "not a shared library");
            continue;
        }
        // The plug-in's declared interface is read from the file without
        // loading it, so a library that is no operator plug-in never runs.
        QPluginLoader loader(path);
        QJsonObject const metaData = loader.metaData();
        if (metaData.isEmpty()) {
            reportSkipped(path, "not a plug-in (" + loader.errorString().toStdString() + ")");
            continue;
        }
        // The whole identifier has to match, including its "/1.0" ending, so a plug-in built for
        // another interface version is refused before it is loaded.
        if (metaData.value(QStringLiteral("IID")).toString() != QLatin1String(CSOperatorInterfaceAbstract_iid)) {
            reportSkipped(path, "not an operator plug-in");
            continue;
        }
        // This call loads the library and creates its root object, so plug-in code first runs
        // here.
        QObject* instance = loader.instance();
        if (!instance) {
            reportSkipped(path, "cannot be loaded (" + loader.errorString().toStdString() + ")");
            continue;
        }
        // QObject is the first base of the plug-in class and the interface the second, so the two
        // have different addresses. qt_metacast returns the interface's address as void*, which
        // makes the static_cast valid; casting instance itself would not.
        auto* op = static_cast<CSOperatorInterfaceAbstract*>(instance->qt_metacast(CSOperatorInterfaceAbstract_iid));
        if (!op) {
            reportSkipped(path, "its object is not an operator");
            continue;
        }
        operators[op->m_name] = op;
        if (debug)
            std::cout << "Operator loaded: " << op->m_name << std::endl;
        // The loader is dropped without unloading: the operator lives on.
    }
}

bool CSOperatorLoader::parseDescription(std::string const& text, std::string& keyword,
                                        std::map<int, std::map<std::string, std::string>>& signature,
                                        std::vector<CSAccessorAgent*>& accessors)
{
    // "operator meet { ((a:X)(b:Y)) ((a, t)) }" gives the keyword "meet", the signature {0: {a:
    // X}, 1: {b: Y}} and one accessor (a, t).
    std::string::size_type const word = text.find("operator");
    if (word == std::string::npos)
        return false;
    std::string::size_type const blank = text.find(' ', word);
    if (blank == std::string::npos)
        return false;
    std::string::size_type const brace = text.find('{', blank);
    if (brace == std::string::npos)
        return false;
    keyword = withoutCharacters(text.substr(blank, brace - blank), " ");

    int position = 0;
    std::string::size_type const next = readGroup(text, brace + 1, ':', [&](std::string name, std::string type) {
        signature[position++][name] = type;
    });
    // Either the first group is missing (npos) or the text ends with it; in both cases the
    // accessor list stays empty and the description still counts as valid.
    if (next != std::string::npos && next < text.size()) {
        readGroup(text, next, ',', [&](std::string agent, std::string attribute) {
            accessors.push_back(new CSAccessorAgent(agent, attribute));
        });
    }
    return true;
}

void CSOperatorLoader::readOperatorAgent(std::string const& path, Operators& operators)
{
    std::ifstream file(path);
    std::string line;
    std::string description;
    bool inDescription = false;

    auto finish = [&]() {
        std::string keyword;
        std::map<int, std::map<std::string, std::string>> signature;
        std::vector<CSAccessorAgent*> accessors;
        if (!parseDescription(description, keyword, signature, accessors)) {
            std::cerr << "Warning: Operator description without a keyword is ignored: " << description
                      << std::endl;
        } else {
            auto found = operators.find(keyword);
            if (found != operators.end() && found->second) {
                // Both lists grow together, even when accessors is empty, because a signature and
                // its rewriting are matched by index.
                found->second->m_signatures.push_back(signature);
                found->second->m_rewritings.push_back(accessors);
                for (CSAccessorAgent* accessor : accessors)
                    describedAccessors().emplace_back(accessor);
                // describedAccessors() owns these objects now; clearing the list keeps the loop
                // below from deleting them a second time.
                accessors.clear();
            } else {
                std::cerr << "Warning: Operator " << keyword
                          << " is not loaded, you can't use it (in the rules file)" << std::endl;
            }
        }
        // What is left here was created for an operator that is not loaded, so nobody else holds
        // it.
        for (CSAccessorAgent* accessor : accessors)
            delete accessor;
        description.clear();
        inDescription = false;
    };

    while (file && std::getline(file, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!inDescription) {
            if (line.find("operator") == std::string::npos)
                continue;
            inDescription = true;
        }
        // Lines are joined with nothing between them, so the blank that ends the word "operator"
        // has to be in the lines themselves.
        description += line;
        if (line.find('}') != std::string::npos)
            finish();
    }
    // A last block without "}" is still handed to the parser, which needs just the "{".
    if (inDescription)
        finish();

    CConstraint::m_allOperators = operators;
}

// Renders trees and programs as text; iterative, so deep trees render too.
#include "lang/Dump.h"

#include <string>
#include <utility>
#include <vector>

#include "lang/KTokenizer.h"

namespace {

// Collects the tokens of a scan that are not blanks or the end.
class KTokenList : public KTokenizer {
public:
    std::vector<std::pair<int32_t, std::string>> tokens;
    int OnToken(int32_t kind, const char* text, int line, int column) override {
        KTokenizer::OnToken(kind, text, line, column);
        if (!(kind & (TK_Whitespace | TK_EOL | TK_EOF))) tokens.emplace_back(kind, text);
        return 0;
    }
};

// Whether quoted scans as one string token: the tokenizer's own rules decide which quotes a
// string may hold, so the tree reads back as the line it came from.
bool ScansAsOneString(const std::string& quoted) {
    KTokenList scan;
    scan.Tokenize(quoted.c_str());
    return scan.tokens.size() == 1 && (scan.tokens[0].first & (TK_QString | TK_TString)) &&
           scan.tokens[0].second == quoted;
}

}  // namespace

std::string QuoteString(const char* text) {
    const std::string single = std::string("'") + text + "'";
    if (ScansAsOneString(single)) return single;
    const std::string dual = std::string("\"") + text + "\"";
    return ScansAsOneString(dual) ? dual : single;
}

namespace {

// One step of the rendering: either a node to render or a literal piece of text.
struct Step {
    const ParseNode* node;
    const char* text;
};

void Render(const ParseNode* node, std::string& out) {
    std::vector<Step> steps{{node, nullptr}};
    while (!steps.empty()) {
        Step s = steps.back();
        steps.pop_back();
        if (!s.node) {
            out += s.text;
            continue;
        }
        const ParseNode* n = s.node;
        const char* open = nullptr;
        switch (n->kind) {
            case NK_Call:
                out += n->text.CStr();
                open = "(";
                break;
            case NK_Group:
                open = "group(";
                break;
            case NK_String:
                out += QuoteString(n->text.CStr());
                continue;
            default:
                out += n->text.CStr();
                continue;
        }
        out += open;
        steps.push_back({nullptr, ")"});
        for (int i = n->members.count - 1; i >= 0; --i) {
            steps.push_back({n->members[i], nullptr});
            if (i > 0) steps.push_back({nullptr, ", "});
        }
    }
}

}  // namespace

std::string DumpTree(const ParseNode* root) {
    std::string out;
    if (!root) return out;
    for (int i = 0; i < root->members.count; ++i) {
        if (i > 0) out += " ";
        Render(root->members[i], out);
    }
    return out;
}

std::string DumpProgram(const KKeptArray<KInstruction>& program) {
    std::string out;
    for (const KInstruction& ins : program) {
        if (!out.empty()) out += "; ";
        switch (ins.opCode) {
            case OC_FloatConst:
                out += "num ";
                break;
            case OC_StringConst:
                out += "str ";
                break;
            case OC_FncCall:
                out += "call ";
                break;
            case OC_ReadVar:
                out += "var ";
                break;
            default:
                out += "op" + std::to_string(ins.opCode) + " ";
        }
        out += ins.operand.CStr();
    }
    return out;
}

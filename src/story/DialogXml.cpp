// The XML dump of a dialog package, for people checking what a compiled
// file holds.
#include "core/xml/XmlTag.h"
#include "story/DialogData.h"

namespace kv {

namespace {

// Adds one element called `name` under `phrase`, with a cmd child per command in program order. An
// empty program still gets its element.
void exportDialogProgram(XmlTag& phrase, const char* name, const std::vector<DialogCommand>& program)
{
    XmlTag& element = phrase.addChild(name);
    for (const DialogCommand& command : program) {
        XmlTag& cmd = element.addChild("cmd");
        // Texts go through "%s" rather than serving as the format, so a percent sign in the data
        // is printed as it is.
        cmd.setAttribute("name", "%s", dialogCommandKindName(command.kind));
        // With "%f" a delay of 0.5 is written as 0.500000.
        cmd.setAttribute("delay", "%f", static_cast<double>(command.delay));
        cmd.setAttribute("object", "%s", command.object.c_str());
        cmd.setValue("%s", command.text.c_str());
    }
}

} // namespace

// Nests package, label and phrase under `parent` in stored order; each phrase ends with its
// commands element and then its skip element.
void KvDialogData::exportXml(XmlTag& parent) const
{
    XmlTag& package = parent.addChild("package");
    for (const DialogLabel& label : labels) {
        XmlTag& labelTag = package.addChild("label");
        labelTag.setAttribute("id", "%s", label.name.c_str());
        for (const DialogPhrase& phrase : label.phrases) {
            XmlTag& phraseTag = labelTag.addChild("phrase");
            phraseTag.setAttribute("id", "%s", phrase.id.c_str());
            phraseTag.setAttribute("delay", "%f", static_cast<double>(phrase.delay));
            exportDialogProgram(phraseTag, "commands", phrase.commands);
            exportDialogProgram(phraseTag, "skip", phrase.skip);
        }
    }
}

} // namespace kv

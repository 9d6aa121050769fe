// The error document writer.
#include "vaded/Codegen/ErrorXmlEmitVisitor.h"

#include "preprocessor/Resource/CopybookMacroInformationPool.h"
#include "preprocessor/Resource/ErrorInformationPool.h"
#include "vaded/AST/Source.h"

namespace tavix_vaded {

using tavix::preprocessor::CopybookMacroInformation;
using tavix::preprocessor::CopybookMacroInformationPool;
using tavix::preprocessor::ErrorInformation;
using tavix::preprocessor::ErrorInformationPool;

bool ErrorXmlEmitVisitor::EmitXML(Source* source, const std::string& output_file_name)
{
    // Each call gets a fresh output; when it cannot be opened, nothing is visited and the reason
    // is still saved below.
    output_ = std::make_unique<DocumentOutput>(output_file_name);
    bool written = output_->open();
    if (written) {
        handler_.appendComment(source != nullptr ? source->GetInputFileName() : std::string());
        visit(source);
        // Sends what is left after the last record, including the root's closing tag, before the
        // commit.
        flush();
        written = output_->commit();
    }
    // The reason is copied before the output that holds it is destroyed; it is empty after a
    // success.
    save_error_ = output_->error();
    output_.reset();
    return written;
}

void ErrorXmlEmitVisitor::flush()
{
    // Without an output, as when visit is called directly, the text stays in the handler.
    if (output_ != nullptr) {
        handler_.flushTo(*output_);
    }
}

void ErrorXmlEmitVisitor::visit(Source* node)
{
    handler_.openElement("ERROR");
    // A null source drops the SOURCE attribute and the missing copybooks and macros, but the error
    // records below are still written.
    if (node != nullptr) {
        handler_.setAttribute("SOURCE", node->GetInputFileName());
        for (const CopybookMacroInformation& record :
             CopybookMacroInformationPool::GetInstance()->GetMissingCopybookMacroList()) {
            handler_.openElement("ERROR_TYPE");
            handler_.setAttribute("CODE", record.GetErrorCode());
            handler_.setAttribute("ST_LINE", record.GetBeginLineNum());
            handler_.setAttribute("END_LINE", record.GetEndLineNum());
            handler_.openElement("MISSING");
            handler_.setAttribute("TYPE", record.GetTypeString());
            handler_.setAttribute("NAME", record.GetName());
            handler_.setAttribute("FROM", record.GetParentName());
            // Closing takes no name, so calls must balance: this one ends MISSING, the next
            // ERROR_TYPE.
            handler_.closeElement();
            handler_.closeElement();
            flush();
        }
    }
    for (const ErrorInformation& record : ErrorInformationPool::GetInstance()->GetErrorInformationList()) {
        handler_.openElement("ERROR_TYPE");
        handler_.setAttribute("CODE", record.GetErrorCode());
        handler_.setAttribute("ST_LINE", record.GetBeginLineNum());
        handler_.setAttribute("END_LINE", record.GetEndLineNum());
        handler_.setAttribute("FROM", record.GetErrorFilename());
        // This inner ERROR carries the keyword only and is a sibling of MSG, distinct from the
        // root of the same name.
        handler_.openElement("ERROR");
        handler_.setAttribute("KEYWORD", record.GetKeyword());
        handler_.closeElement();
        handler_.openElement("MSG");
        handler_.setAttribute("STRING", record.GetErrorString());
        handler_.closeElement();
        handler_.closeElement();
        flush();
    }
    // Closes the root only; EmitXML does the last flush.
    handler_.closeElement();
}

} // namespace tavix_vaded

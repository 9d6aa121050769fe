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
    handler_.appendCommentToDoc(source != nullptr ? source->GetInputFileName() : std::string());
    visit(source);
    handler_.appendElementToDoc(handler_.getRetElement());
    return handler_.saveFile(output_file_name.c_str(), save_error_);
}

void ErrorXmlEmitVisitor::visit(Source* node)
{
    tinyxml2::XMLElement* root = handler_.newRetElement("ERROR");
    if (node != nullptr) {
        handler_.setAttribute(root, "SOURCE", node->GetInputFileName());
        for (const CopybookMacroInformation& record :
             CopybookMacroInformationPool::GetInstance()->GetMissingCopybookMacroList()) {
            tinyxml2::XMLElement* type = handler_.newRetElement("ERROR_TYPE");
            handler_.setAttribute(type, "CODE", record.GetErrorCode());
            handler_.setAttribute(type, "ST_LINE", record.GetBeginLineNum());
            handler_.setAttribute(type, "END_LINE", record.GetEndLineNum());
            tinyxml2::XMLElement* missing = handler_.newRetElement("MISSING");
            handler_.setAttribute(missing, "TYPE", record.GetTypeString());
            handler_.setAttribute(missing, "NAME", record.GetName());
            handler_.setAttribute(missing, "FROM", record.GetParentName());
            handler_.appendChildLast(missing, type);
            handler_.appendChildLast(type, root);
        }
    }
    for (const ErrorInformation& record : ErrorInformationPool::GetInstance()->GetErrorInformationList()) {
        tinyxml2::XMLElement* type = handler_.newRetElement("ERROR_TYPE");
        handler_.setAttribute(type, "CODE", record.GetErrorCode());
        handler_.setAttribute(type, "ST_LINE", record.GetBeginLineNum());
        handler_.setAttribute(type, "END_LINE", record.GetEndLineNum());
        handler_.setAttribute(type, "FROM", record.GetErrorFilename());
        tinyxml2::XMLElement* error = handler_.newRetElement("ERROR");
        handler_.setAttribute(error, "KEYWORD", record.GetKeyword());
        tinyxml2::XMLElement* message = handler_.newRetElement("MSG");
        handler_.setAttribute(message, "STRING", record.GetErrorString());
        handler_.appendChildLast(error, type);
        handler_.appendChildLast(message, type);
        handler_.appendChildLast(type, root);
    }
    handler_.setRetElement(root);
}

} // namespace tavix_vaded

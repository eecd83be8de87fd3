// Small documents the kit tests write themselves, and the Debian tools that judge them.

#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace dockit_test {

// A PDF from numbered objects; the cross-reference table is computed on Finish.
class PdfBuilder {
 public:
  int Add(const std::string& body) {
    objects_.push_back(body);
    return static_cast<int>(objects_.size());
  }
  int AddStream(const std::string& dict, const std::string& data) {
    return Add("<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data +
               "\nendstream");
  }
  void Set(int number, const std::string& body) { objects_[number - 1] = body; }
  std::string Finish(int root) const {
    std::string out = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < objects_.size(); ++i) {
      offsets.push_back(out.size());
      out += std::to_string(i + 1) + " 0 obj\n" + objects_[i] + "\nendobj\n";
    }
    size_t xref = out.size();
    out += "xref\n0 " + std::to_string(objects_.size() + 1) + "\n0000000000 65535 f \n";
    char line[32];
    for (size_t o : offsets) {
      std::snprintf(line, sizeof line, "%010zu 00000 n \n", o);
      out += line;
    }
    out += "trailer\n<< /Size " + std::to_string(objects_.size() + 1) + " /Root " +
           std::to_string(root) + " 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return out;
  }

 private:
  std::vector<std::string> objects_;
};

// Pages of the given content streams, A4 portrait unless told, with Helvetica as /F1 and the
// given extra resources (for pictures).
inline std::string MakePdf(const std::vector<std::string>& contents, double width = 595,
                           double height = 842, const std::string& xobjects = "",
                           PdfBuilder* builder = nullptr) {
  PdfBuilder local;
  PdfBuilder& b = builder ? *builder : local;
  int catalog = b.Add("");
  int pages = b.Add("");
  int font = b.Add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  std::string kids;
  for (const std::string& c : contents) {
    int content = b.AddStream("", c);
    int page = b.Add("<< /Type /Page /Parent " + std::to_string(pages) + " 0 R /MediaBox [0 0 " +
                     std::to_string(width) + " " + std::to_string(height) +
                     "] /Resources << /Font << /F1 " + std::to_string(font) + " 0 R >> " +
                     (xobjects.empty() ? "" : "/XObject << " + xobjects + " >> ") +
                     ">> /Contents " + std::to_string(content) + " 0 R >>");
    kids += std::to_string(page) + " 0 R ";
  }
  b.Set(catalog, "<< /Type /Catalog /Pages " + std::to_string(pages) + " 0 R >>");
  b.Set(pages, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(contents.size()) + " >>");
  return b.Finish(catalog);
}

// A page with a coloured band at the top, a title, boxes and rules. Shapes carry most of it:
// the title's font is not embedded, and each renderer substitutes its own.
inline std::string BandPage(const char* rgb, const std::string& title) {
  std::string c = std::string(rgb) + " rg 0 742 595 100 re f\n0 0 0 rg\n";
  c += "BT /F1 36 Tf 40 680 Td (" + title + ") Tj ET\n";
  for (int i = 0; i < 6; ++i)
    c += "0.2 0.2 0.2 rg " + std::to_string(40 + 80 * i) + " " + std::to_string(560 - 30 * i) +
         " 60 60 re f\n";
  c += "0 0 1 RG 6 w 40 380 m 555 380 l S\n0.9 0.5 0 rg 300 200 200 120 re f\n";
  return c;
}

struct CommandResult {
  int status = -1;
  std::string output;
};

inline CommandResult Shell(const std::string& command) {
  CommandResult r;
  FILE* p = popen((command + " 2>&1").c_str(), "r");
  if (!p) return r;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.output.append(buf, n);
  int s = pclose(p);
  r.status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
  return r;
}

}  // namespace dockit_test

#pragma once
// An open document or binder: its content in memory, edited there and written
// only by a save. Annotations carry ids that stay unique for the life of the
// session, so that annotation handles stay valid whatever else is removed.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/file.h"
#include "standins/xdwapi/api/xdwapi.h"
#include "standins/xdwapi/format/model.h"

namespace xdwapi {

struct LivePage {
  xdwformat::Page page;
  std::vector<std::uint64_t> ids;  // one per annotation, in the same order
};

struct LiveDocument {
  std::string name;
  std::vector<xdwformat::Attribute> attributes;
  std::vector<LivePage> pages;
};

class Session {
 public:
  Session(std::string path, bool editable, const xdwformat::Content& content);

  const std::string& Path() const { return path_; }
  bool IsBinder() const { return binder_; }
  bool IsEditable() const { return editable_; }
  void RequireEditable() const;
  void RequireBinder() const;

  const std::vector<LiveDocument>& Documents() const { return documents_; }
  // Position 1 .. count + 1; the document's annotations get fresh ids.
  void InsertDocument(int position, const xdwformat::Document& document);
  void RemoveDocument(int position);
  // Position 1 .. count (or count + 1 with `orAfterLast`).
  LiveDocument& DocumentAt(int position);
  void CheckPosition(int position, bool orAfterLast) const;
  int PageCount() const;
  // A page numbered across all documents.
  LivePage& PageAt(int number);
  // The document's or binder's own attributes.
  std::vector<xdwformat::Attribute>& OwnAttributes();

  void AdoptAnnotation(LivePage& page, xdwformat::Annotation annotation);
  static xdwformat::Document Plain(const LiveDocument& document);
  xdwformat::Content ToContent() const;

  struct AnnotationPlace {
    LivePage* page;
    std::size_t index;
  };
  std::optional<AnnotationPlace> FindAnnotation(std::uint64_t id);
  void RemoveAnnotation(AnnotationPlace place);

  // The hold on the file of an editing session; released around a save.
  platform::File& Hold() { return hold_; }

 private:
  std::string path_;
  bool editable_;
  bool binder_;
  std::vector<xdwformat::Attribute> binderAttributes_;
  LiveDocument Adopt(const xdwformat::Document& document);
  // Only once the document has its place: its pages do not move after that.
  void IndexAnnotations(LiveDocument& document);

  std::vector<LiveDocument> documents_;
  // The page of every live annotation id, so that a handle is found without
  // walking the whole binder.
  std::unordered_map<std::uint64_t, LivePage*> pageOfAnnotation_;
  std::uint64_t nextId_ = 1;
  platform::File hold_;
};

// Handles: small tokens mapped to sessions and annotations, so that a stale or
// foreign handle is refused instead of followed.
XdwDocument Register(std::unique_ptr<Session> session);
Session& SessionOf(XdwDocument handle);
void Unregister(XdwDocument handle);
XdwAnnotation AnnotationHandle(XdwDocument document, std::uint64_t id);
struct AnnotationRef {
  XdwDocument document;
  Session* session;
  std::uint64_t id;
};
// Refuses a handle that is unknown, of a closed session, or (with `document`)
// of another session.
AnnotationRef AnnotationOf(XdwAnnotation handle, XdwDocument document = nullptr);

}  // namespace xdwapi

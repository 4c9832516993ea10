/*
 * Holds each open document or binder as a list of live documents whose pages carry one id per
 * annotation, together with a map from id to page. A process-wide registry turns sessions and
 * annotations into opaque integer handles. Pages are numbered across all documents in order and
 * binder positions run from 1, and every failed lookup throws through Require or ApiError.
 * Annotation ids come from a per-session counter that only goes up, so a handle keyed by document
 * token and id keeps naming the same annotation. Unregister drops both the session and every
 * annotation handle minted for it.
 */
#include "standins/xdwapi/api/session.h"

#include <functional>
#include <unordered_map>

#include "standins/xdwapi/api/api_error.h"
#include "standins/xdwapi/api/result_codes.h"

namespace xdwapi {

Session::Session(std::string path, bool editable, const xdwformat::Content& content)
    : path_(std::move(path)), editable_(editable), binder_(content.kind == xdwformat::Kind::Binder) {
  if (binder_) {
    binderAttributes_ = content.binder.userAttributes;
    for (const xdwformat::Document& d : content.binder.documents) documents_.push_back(Adopt(d));
  } else {
    documents_.push_back(Adopt(content.document));
  }
  // Ids were handed out by Adopt, and they are mapped to pages only here, once every document is
  // in documents_.
  for (LiveDocument& d : documents_) IndexAnnotations(d);
}

void Session::RequireEditable() const { Require(editable_, kReadOnly); }
void Session::RequireBinder() const { Require(binder_, kWrongKind); }

void Session::CheckPosition(int position, bool orAfterLast) const {
  RequireBinder();
  // With three documents, positions 1 to 3 are valid, or 1 to 4 for an insertion.
  int last = static_cast<int>(documents_.size()) + (orAfterLast ? 1 : 0);
  Require(position >= 1 && position <= last, kNoSuchItem);
}

LiveDocument& Session::DocumentAt(int position) {
  CheckPosition(position, false);
  return documents_[position - 1];
}

int Session::PageCount() const {
  int n = 0;
  for (const LiveDocument& d : documents_) n += static_cast<int>(d.pages.size());
  return n;
}

// For example, with documents of 2 and 3 pages, number 4 skips the first document (left becomes 2)
// and gives page 2 of the second. Number 0, or a number beyond the total, is kNoSuchItem.
LivePage& Session::PageAt(int number) {
  Require(number >= 1, kNoSuchItem);
  int left = number;
  for (LiveDocument& d : documents_) {
    if (left <= static_cast<int>(d.pages.size())) return d.pages[left - 1];
    left -= static_cast<int>(d.pages.size());
  }
  throw ApiError(kNoSuchItem);
}

std::vector<xdwformat::Attribute>& Session::OwnAttributes() {
  // For a plain document this is the one document's own attributes.
  return binder_ ? binderAttributes_ : documents_.front().attributes;
}

LiveDocument Session::Adopt(const xdwformat::Document& document) {
  LiveDocument live{document.name, document.userAttributes, {}};
  for (const xdwformat::Page& p : document.pages) {
    LivePage page{p, {}};
    // One fresh id per annotation, in the same order, so ids[i] belongs to annotations[i].
    for (std::size_t i = 0; i < p.annotations.size(); ++i) page.ids.push_back(nextId_++);
    live.pages.push_back(std::move(page));
  }
  return live;
}

void Session::IndexAnnotations(LiveDocument& document) {
  for (LivePage& p : document.pages)
    for (std::uint64_t id : p.ids) pageOfAnnotation_[id] = &p;
}

void Session::InsertDocument(int position, const xdwformat::Document& document) {
  CheckPosition(position, true);
  // Only the new document needs indexing, because the other documents keep their ids.
  auto placed = documents_.insert(documents_.begin() + (position - 1), Adopt(document));
  IndexAnnotations(*placed);
}

void Session::RemoveDocument(int position) {
  CheckPosition(position, false);
  LiveDocument& d = documents_[position - 1];
  // Map entries are removed before the document is destroyed, so that none points at a freed page.
  // Annotation handles for these ids stay registered, but FindAnnotation then finds nothing for
  // them.
  for (const LivePage& p : d.pages)
    for (std::uint64_t id : p.ids) pageOfAnnotation_.erase(id);
  documents_.erase(documents_.begin() + (position - 1));
}

void Session::AdoptAnnotation(LivePage& page, xdwformat::Annotation annotation) {
  page.page.annotations.push_back(std::move(annotation));
  // The id is pushed together with the annotation, which keeps the two vectors aligned.
  page.ids.push_back(nextId_);
  pageOfAnnotation_[nextId_++] = &page;
}

xdwformat::Document Session::Plain(const LiveDocument& document) {
  xdwformat::Document d{document.name, {}, document.attributes};
  for (const LivePage& p : document.pages) d.pages.push_back(p.page);
  return d;
}

xdwformat::Content Session::ToContent() const {
  xdwformat::Content c;
  if (binder_) {
    c.kind = xdwformat::Kind::Binder;
    c.binder.userAttributes = binderAttributes_;
    for (const LiveDocument& d : documents_) c.binder.documents.push_back(Plain(d));
  } else {
    c.kind = xdwformat::Kind::Document;
    c.document = Plain(documents_.front());
    // A plain document is saved without a name, in the same way as DocumentContent.
    c.document.name.clear();
  }
  return c;
}

std::optional<Session::AnnotationPlace> Session::FindAnnotation(std::uint64_t id) {
  auto found = pageOfAnnotation_.find(id);
  if (found == pageOfAnnotation_.end()) return std::nullopt;
  LivePage& p = *found->second;
  // The index is searched for each time, because earlier removals on the page shift positions.
  for (std::size_t i = 0; i < p.ids.size(); ++i)
    if (p.ids[i] == id) return AnnotationPlace{&p, i};
  return std::nullopt;
}

void Session::RemoveAnnotation(AnnotationPlace place) {
  LivePage& p = *place.page;
  // The map entry is erased while the id can still be read, before the id vector shrinks.
  pageOfAnnotation_.erase(p.ids[place.index]);
  p.page.annotations.erase(p.page.annotations.begin() + static_cast<std::ptrdiff_t>(place.index));
  p.ids.erase(p.ids.begin() + static_cast<std::ptrdiff_t>(place.index));
}

namespace {

// The registry key of an annotation handle: the token of its session and the annotation's id
// within it.
struct DocumentAndId {
  std::uintptr_t document;
  std::uint64_t id;
  bool operator==(const DocumentAndId&) const = default;
};
struct HashOfDocumentAndId {
  std::size_t operator()(const DocumentAndId& key) const {
    // Mixes the id and the token into one value, so that the same id in different sessions hashes
    // apart.
    return std::hash<std::uint64_t>()(key.id * 0x9E3779B97F4A7C15ull ^ key.document);
  }
};

// Hashed, so that a handle costs the same in a binder of thousands of pages.
struct Registry {
  // Sessions and annotations draw from one counter that steps by 0x10, so no token is ever both
  // and none is zero. The first token is 0x5d010.
  std::uintptr_t next = 0x5d000;
  std::unordered_map<std::uintptr_t, std::unique_ptr<Session>> sessions;
  std::unordered_map<std::uintptr_t, DocumentAndId> annotations;
  std::unordered_map<DocumentAndId, std::uintptr_t, HashOfDocumentAndId> tokenOf;
  std::uintptr_t NewToken() { return next += 0x10; }
};

Registry& TheRegistry() {
  static Registry* registry = new Registry;  // never destroyed: handles may be closed late
  return *registry;
}

std::uintptr_t TokenOf(XdwDocument handle) { return reinterpret_cast<std::uintptr_t>(handle); }

}  // namespace

XdwDocument Register(std::unique_ptr<Session> session) {
  Registry& r = TheRegistry();
  std::uintptr_t token = r.NewToken();
  r.sessions[token] = std::move(session);
  return reinterpret_cast<XdwDocument>(token);
}

Session& SessionOf(XdwDocument handle) {
  Registry& r = TheRegistry();
  auto it = r.sessions.find(TokenOf(handle));
  Require(it != r.sessions.end(), kInvalidHandle);
  return *it->second;
}

void Unregister(XdwDocument handle) {
  Registry& r = TheRegistry();
  std::uintptr_t token = TokenOf(handle);
  // A count of zero means the handle is unknown or already closed, and that is reported before any
  // annotation cleanup.
  Require(r.sessions.erase(token) == 1, kInvalidHandle);
  // Walks every annotation handle and drops those of this session from both maps, so that they are
  // refused afterwards.
  for (auto it = r.annotations.begin(); it != r.annotations.end();) {
    if (it->second.document == token) {
      r.tokenOf.erase(it->second);
      it = r.annotations.erase(it);
    } else {
      ++it;
    }
  }
}

XdwAnnotation AnnotationHandle(XdwDocument document, std::uint64_t id) {
  Registry& r = TheRegistry();
  const DocumentAndId key{TokenOf(document), id};
  auto it = r.tokenOf.find(key);
  // Asking again for the same annotation returns the handle already made, rather than a new one.
  if (it != r.tokenOf.end()) return reinterpret_cast<XdwAnnotation>(it->second);
  std::uintptr_t token = r.NewToken();
  r.annotations[token] = key;
  r.tokenOf[key] = token;
  return reinterpret_cast<XdwAnnotation>(token);
}

AnnotationRef AnnotationOf(XdwAnnotation handle, XdwDocument document) {
  Registry& r = TheRegistry();
  auto it = r.annotations.find(reinterpret_cast<std::uintptr_t>(handle));
  Require(it != r.annotations.end(), kInvalidHandle);
  // When a document is given, a handle minted for another session is refused.
  if (document != nullptr) Require(it->second.document == TokenOf(document), kInvalidHandle);
  XdwDocument owner = reinterpret_cast<XdwDocument>(it->second.document);
  // The owner is looked up through SessionOf, which throws kInvalidHandle if that session is no
  // longer registered.
  return {owner, &SessionOf(owner), it->second.id};
}

}  // namespace xdwapi

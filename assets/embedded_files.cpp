#include "assets/embedded_files.h"

#include <memory>

namespace {

// One registered file; the bytes live in the program image and are never copied.
struct EmbeddedFileEntry {
  std::unique_ptr<EmbeddedFileEntry> next;
  std::string name;
  const uint8_t* data = nullptr;
  int32_t size = 0;
};

// Head of the process-wide table, newest first. Entries are never removed.
std::unique_ptr<EmbeddedFileEntry>& TableHead() {
  static std::unique_ptr<EmbeddedFileEntry> head;
  return head;
}

const EmbeddedFileEntry* FindEntry(const std::string& name) {
  for (const EmbeddedFileEntry* e = TableHead().get(); e; e = e->next.get()) {
    if (e->name == name) return e;
  }
  return nullptr;
}

}  // namespace

int32_t RegisterEmbeddedFile(const std::string& name, const uint8_t* data, int32_t size) {
  if (FindEntry(name)) return 0;
  auto entry = std::make_unique<EmbeddedFileEntry>();
  entry->name = name;
  entry->data = data;
  // A stream over a negative or pointer-less block would read outside any memory: keep it empty.
  entry->size = (data && size > 0) ? size : 0;
  entry->next = std::move(TableHead());
  TableHead() = std::move(entry);
  return 1;
}

const uint8_t* EmbeddedFileData(const std::string& name) {
  const EmbeddedFileEntry* e = FindEntry(name);
  return e ? e->data : nullptr;
}

int32_t EmbeddedFileSize(const std::string& name) {
  const EmbeddedFileEntry* e = FindEntry(name);
  return e ? e->size : 0;
}

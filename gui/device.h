#pragma once

#include <QString>

// One device of the compatibility response with its verdict and note.
class Device {
 public:
  QString Description;
  QString Caption;
  QString CompatibleStatusText;
  // The status attribute exactly as written.
  QString CompatibleStatusCode;
  // Name of the category element the device was found under, for example "Display".
  QString ClassOfDevice;
  QString TypeWithinClassOfDevice;

  const QString& Note() const { return note_; }
  // Stores a non-empty note behind two spaces, so that it reads indented; empty stays empty.
  void SetNote(const QString& note);

 private:
  QString note_;
};

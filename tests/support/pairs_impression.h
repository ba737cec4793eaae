#pragma once
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <vector>

// A real IPP printer for the tests: ippeveprinter on a free loopback port, with the system D-Bus
// and avahi it needs started when they are absent. Everything it starts it stops, by its own
// process handle, with bounded waits.
class PairsImpression {
 public:
  // With a CUPS scheduler of its own (a private folder and socket, named by CUPS_SERVER while it lives).
  explicit PairsImpression(bool avecCups = false);
  ~PairsImpression();
  // Empty when ready, else why not (a missing program, a daemon that would not start).
  QString erreur() const { return _erreur; }
  quint16 port() const { return _port; }
  // The files of the jobs the printer received, oldest first.
  std::vector<QString> travaux() const;
  // A raw CUPS queue of that name sending to the printer; gives the error text, empty on success.
  QString ajouterFile(const QString& file);

 private:
  QProcess* demarrer(const QString& programme, const QStringList& arguments);
  QString _erreur;
  quint16 _port = 0;
  QString demarrerCups();
  QTemporaryDir _spool;
  QTemporaryDir _cups;
  bool _avecCups = false;
  std::vector<std::unique_ptr<QProcess>> _processus;
};

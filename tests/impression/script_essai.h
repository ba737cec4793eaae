/*
 * Replaces the launch of the thermal printer script in tests through two process-wide settings of
 * PrinterServices, the script folder and the launcher. The constructor installs both and the
 * destructor clears them, so two instances must not overlap.
 */
#pragma once
#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <optional>
#include <vector>

#include "impression/printer_services.h"

// Stands in for the printer script: records each start, keeps the raw file it was handed and
// writes the answer the test scripted (nothing = no answer file).
class ScriptEssai {
 public:
  using Reponse = std::function<std::optional<QByteArray>(const LancementScript&)>;
  explicit ScriptEssai(Reponse reponse = {}) : _reponse(std::move(reponse)) {
    QDir(_dossier.path()).mkpath(QStringLiteral("imprimantes"));
#ifdef Q_OS_WIN
    QFile script(_dossier.filePath(QStringLiteral("imprimantes/imprimante-thermique.ps1")));
#else
    QFile script(_dossier.filePath(QStringLiteral("imprimantes/imprimante-thermique")));
#endif
    // Opening for writing creates an empty file, which is enough: the script exists at its path,
    // and the launcher below runs nothing.
    script.open(QIODevice::WriteOnly);
    PrinterServices::definirDossierScript(_dossier.path());
    // The launcher holds this, so the object must stay alive as long as a launch can still come.
    PrinterServices::definirLanceur([this](LancementScript l) -> QCoro::Task<> {
      lancements.push_back(l);
      const QString fichier = valeur(l, QStringLiteral("-Fichier"));
      if (!fichier.isEmpty()) {
        QFile f(fichier);
        if (f.open(QIODevice::ReadOnly)) brut = f.readAll();
        fichiersRecus.push_back(fichier);
      }
      // With no Reponse the answer is a success; a Reponse that returns nothing leaves no answer
      // file.
      const auto r = _reponse ? _reponse(l) : std::optional<QByteArray>(R"({"ok":true})");
      if (r) {
        QFile sortie(valeur(l, QStringLiteral("-Sortie")));
        if (sortie.open(QIODevice::WriteOnly)) sortie.write(*r);
      }
      co_return;
    });
  }
  ~ScriptEssai() {
    PrinterServices::definirLanceur({});
    PrinterServices::definirDossierScript({});
  }
  // The value is the argument after the option; an option that is missing or comes last gives an
  // empty string.
  static QString valeur(const LancementScript& l, const QString& option) {
    const auto i = l.arguments.indexOf(option);
    return i >= 0 && i + 1 < l.arguments.size() ? l.arguments[i + 1] : QString();
  }
  QString dossier() const { return _dossier.path(); }

  std::vector<LancementScript> lancements;
  std::vector<QString> fichiersRecus;
  // Holds the last file read; a later launch that brings one overwrites it.
  QByteArray brut;

 private:
  QTemporaryDir _dossier;
  Reponse _reponse;
};

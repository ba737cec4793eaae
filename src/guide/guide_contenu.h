#pragma once

#include <qcoro/qcorotask.h>
#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// The guide content the maker publishes: lessons with their medium, chapters, example questions and
// counters, and the categories they belong to. Read-only on the device; nothing here draws.

struct ChapitreCherche {
  int t = 0;
  QString titre;
};

// What the search reads of one lesson.
struct LeconCherchee {
  QString id;
  QString titre;
  QString description;
  QStringList questions;
  QStringList motsCles;
  QStringList etapes;
  QList<ChapitreCherche> chapitres;
};

// One lesson of the content, read through getters that never fail: a missing key, a null or a value
// of another JSON type gives the getter's default.
class _Lecon {
 public:
  _Lecon() = default;
  explicit _Lecon(QJsonObject donnees) : donnees(std::move(donnees)) {}

  QString id() const;
  QString titre() const;
  QString description() const;
  QString categorieId() const;
  QList<QJsonObject> chapitres() const;
  QList<QJsonObject> etapes() const;
  QStringList motsCles() const;
  QStringList questions() const;
  QStringList secteurs() const;
  bool tousSecteurs() const;
  QString pourQui() const;
  qint64 vues() const;
  qint64 telechargements() const;
  qint64 regles() const;
  qint64 ordreBienDemarrer() const;
  bool bienDemarrer() const;
  std::optional<QJsonObject> media() const;
  // "video", "audio", "pdf", "image", or empty for a lesson of written steps only.
  QString typeMedia() const;
  LeconCherchee cherchee() const;

  QJsonObject donnees;
};

// A chapter's start in whole seconds and its title.
int tChapitre(const QJsonObject& chapitre);
QString titreChapitre(const QJsonObject& chapitre);

// The content body as a JSON object; none when it does not decode as one.
std::optional<QJsonObject> lireContenuGuide(const QByteArray& corps);
// The lesson objects of `lecons` and of `categories`, in the server's order; items that are not
// objects are skipped.
QList<_Lecon> leconsDuContenu(const QJsonObject& contenu);
QList<QJsonObject> categoriesDuContenu(const QJsonObject& contenu);

// "1 vue · 3 problèmes réglés"; empty when every count is 0.
QString _compteurs(const _Lecon& lecon);
// 75 gives "1:15"; minutes are never folded into hours.
QString _mmss(qint64 secondes);
// The lesson's public page on the maker's site; the id goes in as it is.
QString lienPublicLecon(const QString& id);

// The guide's device id, 24 characters, made once; empty when the store fails. The random source
// gives one index below 36 per call (tests seed it).
using SourceAleatoire = std::function<quint32(quint32 borne)>;
void setSourceAleatoireGuide(SourceAleatoire source);  // empty: the system's secure generator
// One draw below `borne` from that source.
quint32 tirageGuide(quint32 borne);
QString _appareil();
// Sends a lesson event without waiting for it and swallows every failure; "vue", "avis" and
// "telechargement" get the device id.
void _poster(QJsonObject evenement);
QCoro::Task<> posterEvenement(QJsonObject evenement);

// One load of the content from the help server.
struct IssueChargement {
  std::optional<QJsonObject> contenu;  // a 200 that decoded
  QByteArray corps;                    // its body, to be stored as it came
  bool introuvable = false;            // status 404
};
QCoro::Task<IssueChargement> telechargerContenuGuide();

// The copy kept on the device (guide_meruva_contenu); none when absent or no longer decodable.
std::optional<QJsonObject> copieGuide();
void garderCopieGuide(const QByteArray& corps);

// The chapter a "m:ss" moment of the medium falls in: the last whose start is at most that second;
// -1 when none or when the moment is empty.
int chapitreDuMoment(const _Lecon& lecon, const QString& moment);

// The example questions shown in turn as the search hint: trimmed, 6 to 90 characters, each once
// whatever its case, first letter in upper case.
QStringList exemplesDuGuide(const QList<_Lecon>& lecons);

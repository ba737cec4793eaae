#pragma once

//! tous les formats de date et d'heure, nommés par leur usage : ceux qu'on garde et transmet (`kJourStocke`
//! « 2026-12-30 », `kMomentStocke` « 2026-12-30 09:05:03 », `kMoisCle`, `kHorodatage` des numéros et codes,
//! `kFichier` des noms de fichiers), inchangés car la base, le serveur et les fichiers les relisent, et
//! ceux qu'on lit (`kJour` « 30/12/2026 », `kHeure` « 09:05 », `kMoment`, `kMomentA` « 30/12/2026 à 09:05
//! », `kMomentDocument` « 2026-12-30 09:05:03 » en tête des documents, toujours avec ses zéros). Une valeur
//! gardée se montre par `jourLisible` ou `momentLisible` (le jour seul quand elle n'a pas d'heure, le texte
//! tel quel quand ce n'est pas une date). Le test CTest `regle_dates` (script `cmake/RegleDates.cmake`,
//! essai `regle_dates_essai`) refuse un format écrit à la main ailleurs dans `src/`.

#include <QString>
#include <QVariant>

class QDate;
class QDateTime;
class QTime;

// Every date and time format of the program, named for what it is for. A format string written
// anywhere else is refused by a source rule: one place decides how a day reads.
namespace formatsDate {

// Stored and transmitted: the database, the server and the files read these back as they are.
inline const QString kJourStocke = QStringLiteral("yyyy-MM-dd");
inline const QString kMomentStocke = QStringLiteral("yyyy-MM-dd HH:mm:ss");
inline const QString kMomentStockeMinute = QStringLiteral("yyyy-MM-dd HH:mm");
inline const QString kMomentStockeMs = QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz");
inline const QString kMomentIso = QStringLiteral("yyyy-MM-ddTHH:mm:ss");
inline const QString kMomentIsoMinute = QStringLiteral("yyyy-MM-ddTHH:mm");
inline const QString kMomentIsoMs = QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz");
// A deletion mark kept in its row.
inline const QString kMomentStockeA = QStringLiteral("yyyy-MM-dd à HH:mm");
// Keys of a month and a year (numbering, period groups).
inline const QString kMoisCle = QStringLiteral("yyyy-MM");
inline const QString kAnnee = QStringLiteral("yyyy");
inline const QString kMois = QStringLiteral("MM");
// A time of day, stored and shown alike.
inline const QString kHeure = QStringLiteral("HH:mm");
inline const QString kHeureSecondes = QStringLiteral("HH:mm:ss");

// Digits of a moment inside codes, numbers and references.
inline const QString kHorodatage = QStringLiteral("yyyyMMddHHmmss");
inline const QString kHorodatageMs = QStringLiteral("yyyyMMddHHmmsszzz");
inline const QString kHorodatageCourt = QStringLiteral("yyMMddHHmmss");
inline const QString kHeureCompacte = QStringLiteral("HHmmss");

// Stamps in file names: no separator a file system refuses.
inline const QString kFichier = QStringLiteral("yyMMdd_HHmmss");
inline const QString kFichierMinute = QStringLiteral("yyMMdd_HHmm");
inline const QString kFichierLong = QStringLiteral("yyyyMMdd_HHmmss");
inline const QString kFichierLongMs = QStringLiteral("yyyyMMdd_HHmmsszzz");
inline const QString kFichierLongMinute = QStringLiteral("yyyyMMdd_HHmm");
inline const QString kFichierCopie = QStringLiteral("yyyyMMdd-HHmmss");
inline const QString kFichierJour = QStringLiteral("dd-MM-yyyy");

// Read by people, on screens and documents.
inline const QString kJour = QStringLiteral("dd/MM/yyyy");
inline const QString kJourCourt = QStringLiteral("dd/MM/yy");
inline const QString kJourMois = QStringLiteral("dd/MM");
inline const QString kMoisAnnee = QStringLiteral("MM/yyyy");
inline const QString kMoisEnLettres = QStringLiteral("MMMM yyyy");
inline const QString kJourEnLettres = QStringLiteral("d MMMM yyyy");
inline const QString kJourNomme = QStringLiteral("dddd d MMMM yyyy");
inline const QString kJourSemaine = QStringLiteral("dddd dd/MM/yyyy");
inline const QString kMoment = QStringLiteral("dd/MM/yyyy HH:mm");
inline const QString kMomentSecondes = QStringLiteral("dd/MM/yyyy HH:mm:ss");
inline const QString kJourMoisHeure = QStringLiteral("dd/MM HH:mm");
inline const QString kMomentA = QStringLiteral("dd/MM/yyyy 'à' HH:mm");
// Where the text around it is kept to ASCII.
inline const QString kMomentAAscii = QStringLiteral("dd/MM/yyyy 'a' HH:mm");
// The moment a printed document was made, padded: "2026-12-30 09:05:03".
inline const QString kMomentDocument = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// Days typed without their leading zeros, read besides the full forms.
inline const QString kJourSaisiCourt = QStringLiteral("d/M/yyyy");
inline const QString kJourStockeCourt = QStringLiteral("yyyy-M-d");

// A day as people read it.
QString jour(const QDate& d);
QString heure(const QTime& t);
QString moment(const QDateTime& m);
// "mardi 30 décembre 2026".
QString jourNomme(const QDate& d);

// A stored day or moment ("yyyy-MM-dd", a space or a T before the time, with or without seconds and
// milliseconds); invalid when the text is none of them.
QDateTime lireStocke(const QString& texte);
// The stored value as a day for people, or `sinon` when it reads as no date.
QString jourLisible(const QVariant& stocke, const QString& sinon);
QString jourLisible(const QVariant& stocke);
// The stored value as a day and time for people (`format`), only the day when it holds no time;
// the text unchanged when it reads as no date.
QString momentLisible(const QVariant& stocke, const QString& format = kMoment);

}  // namespace formatsDate

#pragma once

//! le chiffre qu'un écran de vente montre près de son titre (`ComptageVentes`) : l'écran dit ce qu'il
//! compte et comment il le montre ; le compte ne survit pas à son écran et un échec est écrit au journal,
//! jamais levé. Un compte reçu du serveur se lit par `ComptageVentes::compteRecu` : 0 quand il manque,
//! refusé (« Le nombre reçu n'est pas un entier : « 2.5 » ») quand ce n'est pas un nombre entier.

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class Executor;
class QJsonValue;

// The figure a screen shows beside its title: its basket's lines, its tables, its goods, the day's
// total. Each screen says what it counts and how it shows it; what they all do alike around it is
// here: the count never outlives its screen, and a failure is logged, never thrown at the caller.
// Called as `lireNombreVentes()`, which every screen names it.
class ComptageVentes {
 public:
  // What keeps the count's owner: its screen, checked after every wait, or a shared owner held alive.
  struct Garde {
    QPointer<const QObject> ecran{};
    std::shared_ptr<const void> retenu{};
    bool vivant() const { return retenu != nullptr || !ecran.isNull(); }
  };
  // The count, or nothing when there is none to show (a missing preference, already logged) or the
  // screen went meanwhile.
  using Compter = std::function<QCoro::Task<std::optional<double>>()>;
  using Journal = void (*)(const QString&);

  ComptageVentes() = default;
  ComptageVentes(std::function<Garde()> garde, Compter compter, std::function<void(double)> montrer,
                 QString erreur, Journal journal = &journalEchec);
  // For a screen: its pointer is the guard.
  ComptageVentes(const QObject* ecran, Compter compter, std::function<void(double)> montrer, QString erreur,
                 Journal journal = &journalEchec);

  QCoro::Task<> operator()() const;

  // Counts on the local database once it is open, while `ecran` stands; not at all when `pret`
  // (which logs why) says no.
  static Compter local(const QObject* ecran, std::function<double(Executor&)> compter,
                       std::function<bool()> pret = {});
  // A count that failed is lost for this time: a warning.
  static void journalEchec(const QString& ligne);
  // A count as the server answers it: 0 when it sends none; a value that is not a whole JSON number
  // (2.5, "3") is refused with its text, never read as 0.
  static qint64 compteRecu(const QJsonValue& valeur);

 private:
  std::function<Garde()> _garde;
  Compter _compter;
  std::function<void(double)> _montrer;
  QString _erreur;
  Journal _journal = &journalEchec;
};

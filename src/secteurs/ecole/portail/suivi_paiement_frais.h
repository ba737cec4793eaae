#pragma once

#include <qcoro/qcorotask.h>
#include <QColor>
#include <QJsonValue>
#include <QObject>
#include <QString>
#include <optional>

class Minuterie;

// The fee being paid and who pays it, as the child sheet hands them over.
struct FraisAPayer {
  QString annee;
  QString devise;  // as the school writes it ("FC", "USD")
  QString code;
  QString libelle;
  double montant = 0;  // proposed: the fee's remaining amount
  QString idm;
  QString idSuc;
  QString matricule;
  QString nom;
  QString telephone;  // the parent's
};

// One fee payment by mobile money, without widgets: the balance, the payment request, the status
// every 5 s within a 90 s countdown, and the record with the school. Each status request belongs to
// the transaction it asks about, so a late confirmation records that transaction's own values.
class SuiviPaiementFrais : public QObject {
  Q_OBJECT
 public:
  static constexpr int kSecondes = 90;
  enum class Etat { Pret, Envoi, Attente, Enregistrement, Paye, Echoue };

  SuiviPaiementFrais(FraisAPayer frais, QObject* parent = nullptr);
  ~SuiviPaiementFrais() override;

  // "CDF" for francs ("FC" in any case), else the currency in upper case.
  static QString codePasserelle(const QString& devise);
  // The payer's number as the gateway wants it: "243" and the national number.
  static QString numeroPasserelle(const QString& saisi);
  // The amount field: a decimal comma or point; nothing when unreadable.
  static std::optional<double> lireMontant(const QString& texte);
  // A JSON number or a decimal text.
  static std::optional<double> nombre(const QJsonValue& v);

  void payer();
  void majSolde();
  void stopTimers();
  // A year chosen in the sheet's list; the same year changes nothing.
  void choisirAnnee(const QString& annee);

  void setMontantTexte(const QString& t) { _montantTexte = t; }
  void setPayeur(const QString& t) { _payeur = t; }
  void setReseau(const QString& r) { _reseau = r; }

  Etat etat() const { return _etat; }
  bool occupe() const { return _etat == Etat::Envoi || _etat == Etat::Attente; }
  bool termine() const { return _etat >= Etat::Enregistrement; }
  bool enregistre() const { return _enregistre; }
  bool interrogation() const { return _interrogation; }
  bool timersActifs() const;
  QString transactionId() const { return _courante.transaction; }
  QString facture() const { return _courante.facture; }
  QString statut() const { return _statut; }
  QColor couleurStatut() const { return _couleur; }
  int secondes() const { return _secondes; }
  const FraisAPayer& frais() const { return _frais; }
  QString annee() const { return _annee; }
  QString reseau() const { return _reseau; }
  QString montantTexte() const { return _montantTexte; }
  QString payeur() const { return _payeur; }
  double reste() const { return _reste; }
  double du() const { return _du; }
  double paye() const { return _paye; }
  double plein() const { return _plein; }
  QString remise() const { return _remise; }
  bool soldeCharge() const { return _soldeCharge; }
  bool soldeEnCours() const { return _soldeEnCours; }

 Q_SIGNALS:
  void change();
  // A payment was confirmed and its record answered: the child sheet reloads its situation.
  void paiementConfirme();

 private:
  // What "Payer" fixed for one transaction.
  struct Transaction {
    quint64 numero = 0;
    QString facture;
    double montant = 0;
    QString devise, reseau, annee, transaction;
  };

  QCoro::Task<> envoyer(Transaction t, QByteArray corps);
  QCoro::Task<> interroger(Transaction t);
  QCoro::Task<> confirmer(Transaction t);
  QCoro::Task<bool> enregistrer(Transaction t);
  QCoro::Task<> chargerSolde(quint64 demande);
  QByteArray corpsDemande(const Transaction& t, const QString& numero) const;
  QString nouvelleFacture() const;
  void tic();
  void sonder();
  void setStatut(const QString& texte, QColor couleur);

  FraisAPayer _frais;
  Etat _etat = Etat::Pret;
  bool _enregistre = false;
  bool _interrogation = false;
  QString _statut;
  QColor _couleur;
  int _secondes = kSecondes;
  Transaction _courante;
  quint64 _transactions = 0;
  QString _annee;
  QString _reseau = QStringLiteral("M-Pesa");
  QString _montantTexte, _payeur;
  double _reste, _du, _paye = 0, _plein = 0;
  QString _remise;
  bool _soldeCharge = false, _soldeEnCours = false;
  quint64 _demandeSolde = 0;
  Minuterie* _compte = nullptr;
  Minuterie* _sondage = nullptr;
};

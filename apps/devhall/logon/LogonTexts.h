#pragma once
// The texts the logon server answers with (shown to the player by the client). Plain ASCII,
// so they are the same in GBK (failure and bank answers) and in UTF-16 (profile answers).
namespace devhall {
namespace logontext {

constexpr const char* kBadCredentials = "The account does not exist or the password is wrong.";
constexpr const char* kDuplicateAccount = "This account is already taken. Please choose another.";
constexpr const char* kAccountForm = "An account has 6 to 31 letters or digits.";
constexpr const char* kPasswordForm = "The password could not be read. Please try again.";
constexpr const char* kServerError = "The hall cannot do this now. Please try again later.";

constexpr const char* kSaveDone = "The coins are in the bank.";
constexpr const char* kTakeDone = "The coins were taken from the bank.";
constexpr const char* kInvalidAmount = "The amount must be greater than zero.";
constexpr const char* kNotEnoughScore = "You do not carry that many coins.";
constexpr const char* kNotEnoughInsure = "The bank does not hold that many coins.";
constexpr const char* kWrongBankPassword = "The bank password is wrong.";
constexpr const char* kScoreOverflow = "That many coins cannot be held.";
constexpr const char* kBankLogon = "Your logon is no longer valid. Please log on again.";

constexpr const char* kProfileDone = "The profile was changed.";
constexpr const char* kUnknownUser = "The user does not exist.";
constexpr const char* kProfileTooLong = "A profile text is too long.";

}  // namespace logontext
}  // namespace devhall

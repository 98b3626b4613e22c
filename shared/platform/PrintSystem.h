#pragma once

// The desktop's print system (CUPS): what it said of the last job handed to
// it. A printer hands its job over only when the job ends, and the toolkit
// does not pass the answer on, so the program asks for it.

#include <string>

namespace Platform {

// Empty when the print system took the last job that this thread handed it;
// else its reason for refusing the job.
std::string LastPrintJobRefusal();

// The reason of a refusal of the status (an IPP status) as it goes into a
// sentence: without its closing full stop, and naming a print service that
// does not answer as such rather than by the connection's error.
std::string DescribePrintRefusal(int status, const std::string& reason, bool serviceAnswers);

}  // namespace Platform
